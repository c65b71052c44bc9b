# The direct road's conversion's plain way (gpu/CpuConvertPlain.cpp) is what a processor without
# AVX2 runs: its object must hold the plain loops, no AVX2 clone or run-time resolver of them, and
# no instruction on the AVX registers (ymm, zmm).
#
#   cmake -DOBJDUMP=<objdump> -DOBJECT=<CpuConvertPlain.cpp.o> -P plain_object_has_no_avx2.cmake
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
execute_process(COMMAND "${OBJDUMP}" --disassemble --no-show-raw-insn "${OBJECT}"
                OUTPUT_VARIABLE code RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${OBJDUMP} could not disassemble ${OBJECT}")
endif()
string(REGEX MATCHALL "[^\n]*%[yz]mm[0-9]+[^\n]*" wide "${code}")
list(LENGTH wide count)
if(count GREATER 0)
  list(SUBLIST wide 0 5 first)
  string(REPLACE ";" "\n" first "${first}")
  message(FATAL_ERROR "the plain way has ${count} instructions on the AVX registers, the first:\n${first}")
endif()
message(STATUS "the plain way holds no AVX2 code")
