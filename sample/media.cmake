# The sample game's pictures and sounds. Nothing is taken from elsewhere: our own
# generator (media/*.cpp) draws and synthesises them at build time, and the game's
# own tools pack them into the archives the engine looks in (pack_media.cmake says
# which folder goes where). A media file added to media/ is built in by itself.
file(GLOB sample_media_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/media/*.cpp)
add_executable(sample_media ${sample_media_sources})
target_link_libraries(sample_media PRIVATE koru_engine)

set(sample_media_dir ${CMAKE_CURRENT_BINARY_DIR}/media)
add_custom_command(
  OUTPUT ${sample_media_dir}/media.stamp
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${sample_media_dir}
  COMMAND $<TARGET_FILE:sample_media> ${sample_media_dir}
  DEPENDS sample_media
  COMMENT "Sample game: drawing the pictures and making the sounds"
  VERBATIM)

add_custom_command(
  OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/archives.stamp
  COMMAND ${CMAKE_COMMAND} -DMEDIA=${sample_media_dir} -DDATA=${sample_data}
          -DKRU_PACK=$<TARGET_FILE:kru-pack> -DKRU_WADY=$<TARGET_FILE:kru-wady>
          -P ${CMAKE_CURRENT_SOURCE_DIR}/pack_media.cmake
  COMMAND ${CMAKE_COMMAND} -E touch ${CMAKE_CURRENT_BINARY_DIR}/archives.stamp
  DEPENDS ${sample_media_dir}/media.stamp ${CMAKE_CURRENT_SOURCE_DIR}/pack_media.cmake kru-pack kru-wady
  COMMENT "Sample game: packing pictures, music, voices and effects"
  VERBATIM)

add_custom_target(sample_media_archives ALL DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/archives.stamp)
add_dependencies(sample_game sample_media_archives)
