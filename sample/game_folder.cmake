# A game's ready data folder, made by the build from its sources:
#
#   koru_game_folder(NAME LABEL SOURCE_DIR MEDIA_SOURCES...)
#
# SOURCE_DIR holds config.txt (the configuration record, as kru-record reads it)
# and scripts/*.S (kept in UTF-8 so that they read and diff well; converted to
# Shift-JIS (CP932), the engine's script encoding, compiled and packed into
# kr_scr.kru by the make step). MEDIA_SOURCES are the generator's sources: they
# build the program NAME_media, which draws and synthesises the game's pictures
# and sounds (media/media_kit.h), and pack_media.cmake packs what it made. The
# folder is ${CMAKE_CURRENT_BINARY_DIR}/data; the targets are NAME_game (the
# record and the scripts) and NAME_media_archives (the media), both built always.
find_program(KORU_ICONV iconv REQUIRED)
set(KORU_SAMPLE_DIR ${CMAKE_CURRENT_LIST_DIR})

function(koru_game_folder name label source_dir)
  set(data ${CMAKE_CURRENT_BINARY_DIR}/data)
  set(scripts ${CMAKE_CURRENT_BINARY_DIR}/scripts)
  file(MAKE_DIRECTORY ${data})

  add_custom_command(
    OUTPUT ${data}/_CONFIG.KRU
    COMMAND $<TARGET_FILE:kru-record> ${source_dir}/config.txt ${data}/_CONFIG.KRU
    DEPENDS ${source_dir}/config.txt kru-record
    COMMENT "${label}: configuration record"
    VERBATIM)

  # One step converts every source into a fresh folder, so a script removed
  # there does not linger in the archive.
  file(GLOB sources CONFIGURE_DEPENDS ${source_dir}/scripts/*.S)
  set(sjis_sources)
  set(convert_commands)
  foreach(source ${sources})
    get_filename_component(script ${source} NAME)
    list(APPEND sjis_sources ${scripts}/${script})
    list(APPEND convert_commands COMMAND ${KORU_ICONV} -f UTF-8 -t CP932 -o ${scripts}/${script} ${source})
  endforeach()
  add_custom_command(
    OUTPUT ${sjis_sources}
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${scripts}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${scripts}
    ${convert_commands}
    DEPENDS ${sources}
    COMMENT "${label}: scripts to Shift-JIS"
    VERBATIM)

  # Every source is compiled each time the step runs (--all): a change of the
  # record's switches or of "_DEF" reaches every script. A compile error fails the build.
  add_custom_command(
    OUTPUT ${data}/kr_scr.kru
    COMMAND $<TARGET_FILE:kru-make> --all --config ${data}/_CONFIG.KRU -o ${data} ${scripts}
    DEPENDS ${sjis_sources} ${data}/_CONFIG.KRU kru-make
    COMMENT "${label}: compiling and packing the scripts"
    VERBATIM)

  add_custom_target(${name}_game ALL DEPENDS ${data}/_CONFIG.KRU ${data}/kr_scr.kru)

  # Pictures and sounds: nothing is taken from elsewhere.
  add_executable(${name}_media ${ARGN})
  target_include_directories(${name}_media PRIVATE ${KORU_SAMPLE_DIR}/media)
  target_link_libraries(${name}_media PRIVATE koru_engine)

  set(media ${CMAKE_CURRENT_BINARY_DIR}/media)
  add_custom_command(
    OUTPUT ${media}/media.stamp
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${media}
    COMMAND $<TARGET_FILE:${name}_media> ${media}
    DEPENDS ${name}_media
    COMMENT "${label}: drawing the pictures and making the sounds"
    VERBATIM)

  add_custom_command(
    OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/archives.stamp
    COMMAND ${CMAKE_COMMAND} -DMEDIA=${media} -DDATA=${data}
            -DKRU_PACK=$<TARGET_FILE:kru-pack> -DKRU_WADY=$<TARGET_FILE:kru-wady>
            -P ${KORU_SAMPLE_DIR}/pack_media.cmake
    COMMAND ${CMAKE_COMMAND} -E touch ${CMAKE_CURRENT_BINARY_DIR}/archives.stamp
    DEPENDS ${media}/media.stamp ${KORU_SAMPLE_DIR}/pack_media.cmake kru-pack kru-wady
    COMMENT "${label}: packing pictures, music, voices and effects"
    VERBATIM)

  add_custom_target(${name}_media_archives ALL DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/archives.stamp)
  add_dependencies(${name}_game ${name}_media_archives)
endfunction()
