# The direct road's conversion's plain way (gpu/CpuConvertPlain.cpp) is what a processor without
# AVX2 runs: its object must hold the plain loops, no AVX2 clone or run-time resolver of them, and
# no VEX-encoded instruction at all: none of AVX on any register width (the xmm ones included),
# nor of BMI, nor an EVEX or XOP one. An instruction is judged by its bytes, not by its name or
# registers: past its legacy and REX prefixes its first byte is C4 or C5 (VEX; in 64-bit code
# never LES or LDS), 62 (EVEX; never BOUND) or 8F with a map of 8 or more (XOP; POP's ModRM
# gives 0 to 7).
#
#   cmake -DOBJDUMP=<objdump> -DOBJECT=<CpuConvertPlain.cpp.o> -P plain_object_has_no_vex.cmake
if(NOT EXISTS "${OBJECT}")
  message(FATAL_ERROR "no object of the plain way: '${OBJECT}'")
endif()
execute_process(COMMAND "${OBJDUMP}" --syms --demangle "${OBJECT}"
                OUTPUT_VARIABLE symbols RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${OBJDUMP} could not read the symbols of ${OBJECT}")
endif()
foreach(function plainPairs heldColumns)
  if(NOT symbols MATCHES "CpuConvert::held::${function}\\(")
    message(FATAL_ERROR "${OBJECT} holds no ${function}")
  endif()
endforeach()
string(REGEX MATCHALL "[^\n]*\\[clone \\.(avx[^]]*|resolver|default)\\][^\n]*" clones "${symbols}")
if(clones)
  string(REPLACE ";" "\n" clones "${clones}")
  message(FATAL_ERROR "the plain way is cloned for other processors:\n${clones}")
endif()
# Every instruction on one line, its bytes (up to the longest, 15) before its text.
execute_process(COMMAND "${OBJDUMP}" --disassemble --insn-width=15 "${OBJECT}"
                OUTPUT_VARIABLE code RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${OBJDUMP} could not disassemble ${OBJECT}")
endif()
string(REGEX MATCHALL "\n *[0-9a-f]+:\t" instructions "${code}")
list(LENGTH instructions total)
if(total EQUAL 0)
  message(FATAL_ERROR "${OBJDUMP} shows no instruction of ${OBJECT}")
endif()
set(prefix "\n *[0-9a-f]+:\t((2e|36|3e|26|64|65|66|67|f0|f2|f3|4[0-9a-f]) )*")
set(xop_map "[0-9a-f][89a-f]|[13579bdf][0-9a-f]")
string(REGEX MATCHALL "${prefix}(c4|c5) [^\n]*" vex "${code}")
string(REGEX MATCHALL "${prefix}62 [^\n]*" evex "${code}")
string(REGEX MATCHALL "${prefix}8f (${xop_map}) [^\n]*" xop "${code}")
list(LENGTH vex vex_count)
list(LENGTH evex evex_count)
list(LENGTH xop xop_count)
math(EXPR count "${vex_count} + ${evex_count} + ${xop_count}")
if(count GREATER 0)
  set(first ${vex} ${evex} ${xop})
  list(SUBLIST first 0 5 first)
  string(REPLACE ";" "" first "${first}")
  string(REGEX REPLACE "\t[0-9a-f ]+\t" "\t" first "${first}")
  # (Lines that begin with a space are printed as they are, never wrapped.)
  message(FATAL_ERROR "the plain way has ${count} VEX-encoded instructions of ${total}:\n"
                      " VEX ${vex_count}, EVEX ${evex_count}, XOP ${xop_count}; among them:${first}")
endif()
message(STATUS "the plain way holds no VEX-encoded instruction in its ${total}")
