# The program's resource tree (":/resources/..."): application and provider icons, the compiled
# translations and the three first-run archives, made from the folders under resources/ into the
# build folder. tq_program_resources(<target>) compiles the tree into <target>. The archives are kept
# uncompressed in the resource tree (they are zip files already).
find_program(TQ_LRELEASE NAMES lrelease-qt5 lrelease HINTS /usr/lib/qt5/bin /usr/lib/x86_64-linux-gnu/qt5/bin REQUIRED)

set(TQ_RESOURCE_SOURCE ${CMAKE_CURRENT_LIST_DIR})
set(TQ_RESOURCE_BINARY ${PROJECT_BINARY_DIR}/resources)

function(tq_program_resources target)
  set(src ${TQ_RESOURCE_SOURCE})
  set(bin ${TQ_RESOURCE_BINARY})
  file(GLOB_RECURSE firstrun CONFIGURE_DEPENDS ${src}/firstrun/*)
  set(zips)
  foreach(archive CodecProfiles Contents Templates)
    file(GLOB_RECURSE parts ${src}/firstrun/${archive}/*)
    file(GLOB tops RELATIVE ${src}/firstrun/${archive} ${src}/firstrun/${archive}/*)
    add_custom_command(
      OUTPUT ${bin}/resources/${archive}.zip
      COMMAND ${CMAKE_COMMAND} -E rm -rf ${bin}/stage/${archive}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${bin}/stage ${bin}/resources
      COMMAND ${CMAKE_COMMAND} -E copy_directory ${src}/firstrun/${archive} ${bin}/stage/${archive}
      # Git keeps no empty folders; the contents archive has an empty Transitions folder.
      COMMAND ${CMAKE_COMMAND} -E make_directory ${bin}/stage/Contents/Contents/Transitions
      COMMAND ${CMAKE_COMMAND} -E chdir ${bin}/stage/${archive}
              ${CMAKE_COMMAND} -E tar cf ${bin}/resources/${archive}.zip --format=zip ${tops}
      DEPENDS ${parts}
      VERBATIM)
    list(APPEND zips ${bin}/resources/${archive}.zip)
  endforeach()

  file(GLOB ts_files ${src}/locales/*.ts)
  set(qms)
  foreach(ts ${ts_files})
    get_filename_component(base ${ts} NAME_WE)
    add_custom_command(
      OUTPUT ${bin}/resources/locales/${base}.qm
      COMMAND ${CMAKE_COMMAND} -E make_directory ${bin}/resources/locales
      COMMAND ${TQ_LRELEASE} -silent ${ts} -qm ${bin}/resources/locales/${base}.qm
      DEPENDS ${ts}
      VERBATIM)
    list(APPEND qms ${bin}/resources/locales/${base}.qm)
  endforeach()

  file(GLOB icons ${src}/appicons/*.png)
  set(entries)
  set(scene_files)
  foreach(icon ${icons})
    get_filename_component(name ${icon} NAME)
    configure_file(${icon} ${bin}/resources/appicons/${name} COPYONLY)
    string(APPEND entries "    <file>resources/appicons/${name}</file>\n")
  endforeach()
  # The built-in transition and stinger scenes.
  file(GLOB scenes RELATIVE ${src} CONFIGURE_DEPENDS ${src}/contents/transitions/*.ksprj ${src}/contents/stinger/*.ksprj)
  foreach(scene ${scenes})
    configure_file(${src}/${scene} ${bin}/resources/${scene} COPYONLY)
    string(APPEND entries "    <file>resources/${scene}</file>\n")
    list(APPEND scene_files ${src}/${scene})
  endforeach()
  # The streaming providers' and chat readers' icons, at the top of the tree.
  file(GLOB provider_icons ${src}/providers/*.png)
  foreach(icon ${provider_icons})
    get_filename_component(name ${icon} NAME)
    configure_file(${icon} ${bin}/resources/${name} COPYONLY)
    string(APPEND entries "    <file>resources/${name}</file>\n")
  endforeach()
  list(APPEND icons ${provider_icons})
  # Icons of the whole program at the top of the tree, and vector icons under icons/. The
  # appicons and general PNGs of our own are drawn from the SVG files in icon-sources/
  # (rsvg-convert -w 24 -h 24).
  file(GLOB general_icons ${src}/general/*.png)
  foreach(icon ${general_icons})
    get_filename_component(name ${icon} NAME)
    configure_file(${icon} ${bin}/resources/${name} COPYONLY)
    string(APPEND entries "    <file>resources/${name}</file>\n")
  endforeach()
  file(GLOB vector_icons ${src}/icons/*.svg)
  foreach(icon ${vector_icons})
    get_filename_component(name ${icon} NAME)
    configure_file(${icon} ${bin}/resources/icons/${name} COPYONLY)
    string(APPEND entries "    <file>resources/icons/${name}</file>\n")
  endforeach()
  list(APPEND icons ${general_icons} ${vector_icons})
  # The remote-control web page.
  configure_file(${src}/webclient.html ${bin}/resources/webclient.html COPYONLY)
  string(APPEND entries "    <file>resources/webclient.html</file>\n")
  foreach(qm ${qms})
    get_filename_component(name ${qm} NAME)
    string(APPEND entries "    <file>resources/locales/${name}</file>\n")
  endforeach()
  foreach(zip ${zips})
    get_filename_component(name ${zip} NAME)
    string(APPEND entries "    <file>resources/${name}</file>\n")
  endforeach()
  file(WRITE ${bin}/tornquil.qrc.in "<RCC>\n  <qresource prefix=\"/\">\n${entries}  </qresource>\n</RCC>\n")
  configure_file(${bin}/tornquil.qrc.in ${bin}/tornquil.qrc COPYONLY)

  # rcc runs once the archives and translations exist.
  add_custom_target(${target}_resource_files DEPENDS ${zips} ${qms})
  set(rcc_out ${bin}/qrc_tornquil_${target}.cpp)
  add_custom_command(
    OUTPUT ${rcc_out}
    COMMAND Qt5::rcc --no-compress --name tornquil_${target} ${bin}/tornquil.qrc -o ${rcc_out}
    DEPENDS ${bin}/tornquil.qrc ${zips} ${qms} ${icons} ${scene_files} ${src}/webclient.html
    WORKING_DIRECTORY ${bin}
    VERBATIM)
  set_source_files_properties(${rcc_out} PROPERTIES SKIP_AUTOGEN ON GENERATED ON)
  target_sources(${target} PRIVATE ${rcc_out})
  add_dependencies(${target} ${target}_resource_files)
endfunction()
