# Packs what the media generator made (MEDIA) into a game's data folder (DATA)
# with the game's own tools (KRU_PACK, KRU_WADY). Run by the build as
#   cmake -DMEDIA=... -DDATA=... -DKRU_PACK=... -DKRU_WADY=... -P pack_media.cmake
# Every folder the generator wrote becomes its archive, so a new picture, voice
# or effect needs no change here:
#   pictures/        -> kr_gra.kru (packed pictures)
#   kr_*/            -> kr_*.kru   (kit-format archives: PNG pictures, voices,
#                                   effects, picture sequences, movies)
#   music/NAME.wav   -> NAME in kr_bgm.kru, made WADY with the loop point of
#                       NAME.loop (milliseconds; none: the piece loops whole)

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    string(REPLACE ";" " " line "${ARGN}")
    message(FATAL_ERROR "sample media: ${line} failed (${status})")
  endif()
endfunction()

run(${KRU_PACK} pictures ${DATA}/kr_gra.kru ${MEDIA}/pictures)

file(GLOB kit_folders LIST_DIRECTORIES true ${MEDIA}/kr_*)
foreach(folder ${kit_folders})
  if(IS_DIRECTORY ${folder})
    get_filename_component(name ${folder} NAME)
    run(${KRU_PACK} kit ${DATA}/${name}.kru ${folder})
  endif()
endforeach()

file(GLOB pieces ${MEDIA}/music/*.wav)
set(entries)
foreach(wav ${pieces})
  get_filename_component(name ${wav} NAME_WE)
  set(loop_ms 0)
  if(EXISTS ${MEDIA}/music/${name}.loop)
    file(STRINGS ${MEDIA}/music/${name}.loop loop_ms LIMIT_COUNT 1)
  endif()
  run(${KRU_WADY} encode ${wav} ${MEDIA}/music/${name}.wady --loop-ms ${loop_ms})
  list(APPEND entries ${name}=${MEDIA}/music/${name}.wady)
endforeach()
if(entries)
  run(${KRU_PACK} music ${DATA}/kr_bgm.kru ${entries})
endif()
