# The sample game's pictures and sounds. Nothing is taken from elsewhere: our own
# generator (media/sample_media.cpp) draws and synthesises them at build time, and
# the game's own tools pack them into the archives the engine looks in:
#
#   kr_gra.kru  backgrounds, the parts of the compound background and the message
#               window's parts (packed pictures)
#   kr_pg.kru   the rule picture of the rule wipe (a kit-format archive of PNG files)
#   kr_bgm.kru  music M01, made WADY by kru-wady with its loop point after the opening
#   kr_cv.kru   voices (Ogg Vorbis), kr_se.kru  sound effects (Ogg Vorbis)
add_executable(sample_media ${CMAKE_CURRENT_SOURCE_DIR}/media/sample_media.cpp)
target_link_libraries(sample_media PRIVATE koru_engine)

set(sample_media_dir ${CMAKE_CURRENT_BINARY_DIR}/media)
set(sample_pictures HARBOUR LIGHTHOUSE DESK LETTER LAMP SYS_TW SYS_NP SYS_CLICKW)
set(sample_media_files
  ${sample_media_dir}/kr_pg/RULE_WAVE.png
  ${sample_media_dir}/theme.wav
  ${sample_media_dir}/kr_cv/GRANDPA01.ogg
  ${sample_media_dir}/kr_se/PAPER.ogg)
foreach(picture ${sample_pictures})
  list(APPEND sample_media_files ${sample_media_dir}/pictures/${picture}.png)
endforeach()

add_custom_command(
  OUTPUT ${sample_media_files}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${sample_media_dir}
  COMMAND $<TARGET_FILE:sample_media> ${sample_media_dir}
  DEPENDS sample_media
  COMMENT "Sample game: drawing the pictures and making the sounds"
  VERBATIM)

# The music's opening plays once; from two seconds on it loops.
set(sample_music_loop_ms 2000)
add_custom_command(
  OUTPUT ${sample_media_dir}/M01.wady
  COMMAND $<TARGET_FILE:kru-wady> encode ${sample_media_dir}/theme.wav ${sample_media_dir}/M01.wady
          --loop-ms ${sample_music_loop_ms}
  DEPENDS ${sample_media_dir}/theme.wav kru-wady
  COMMENT "Sample game: music to WADY"
  VERBATIM)

set(sample_archives
  ${sample_data}/kr_gra.kru ${sample_data}/kr_pg.kru ${sample_data}/kr_bgm.kru ${sample_data}/kr_cv.kru
  ${sample_data}/kr_se.kru)
add_custom_command(
  OUTPUT ${sample_archives}
  COMMAND $<TARGET_FILE:kru-pack> pictures ${sample_data}/kr_gra.kru ${sample_media_dir}/pictures
  COMMAND $<TARGET_FILE:kru-pack> kit ${sample_data}/kr_pg.kru ${sample_media_dir}/kr_pg
  COMMAND $<TARGET_FILE:kru-pack> music ${sample_data}/kr_bgm.kru M01=${sample_media_dir}/M01.wady
  COMMAND $<TARGET_FILE:kru-pack> kit ${sample_data}/kr_cv.kru ${sample_media_dir}/kr_cv
  COMMAND $<TARGET_FILE:kru-pack> kit ${sample_data}/kr_se.kru ${sample_media_dir}/kr_se
  DEPENDS ${sample_media_files} ${sample_media_dir}/M01.wady kru-pack
  COMMENT "Sample game: packing pictures, music, voices and effects"
  VERBATIM)

add_custom_target(sample_media_archives ALL DEPENDS ${sample_archives})
add_dependencies(sample_game sample_media_archives)
