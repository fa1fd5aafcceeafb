# pinyin.dat, the readings the "拼音" rule and the pinyin order load at run
# time, generated from Debian's packages at build time (never kept in the
# repository): unicode-data's Unihan (Unicode licence), rime-data-terra-pinyin
# (LGPL-3) and opencc's t2s, with our own corrections in
# resources/pinyin_overrides.txt. The program finds it in share/filora beside
# itself (platform::data_file_path); the Windows build runs the generator on
# its Linux host the same way.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
find_program(FILORA_OPENCC opencc)
set(FILORA_UNIHAN_DIR /usr/share/unicode CACHE PATH "Where unicode-data keeps Unihan")
set(FILORA_TERRA_TABLE /usr/share/rime-data/build/terra_pinyin.table.txt CACHE FILEPATH
    "rime-data-terra-pinyin's built table")
set(FILORA_TERRA_DICT /usr/share/rime-data/terra_pinyin.dict.yaml CACHE FILEPATH
    "rime-data-terra-pinyin's curated words")
foreach(input ${FILORA_UNIHAN_DIR}/Unihan_Readings.txt.bz2 ${FILORA_UNIHAN_DIR}/Unihan_IRGSources.txt.bz2
              ${FILORA_TERRA_TABLE} ${FILORA_TERRA_DICT})
  if(NOT EXISTS ${input})
    message(FATAL_ERROR "${input} is missing: install unicode-data and rime-data-terra-pinyin (scripts/install-deps.sh)")
  endif()
endforeach()
if(NOT FILORA_OPENCC)
  message(FATAL_ERROR "opencc is missing: install opencc (scripts/install-deps.sh)")
endif()

set(FILORA_PINYIN_DATA ${CMAKE_BINARY_DIR}/share/filora/pinyin.dat)
add_custom_command(
  OUTPUT ${FILORA_PINYIN_DATA}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/share/filora
  COMMAND Python3::Interpreter ${PROJECT_SOURCE_DIR}/scripts/gen_pinyin_data.py
          --unihan-readings ${FILORA_UNIHAN_DIR}/Unihan_Readings.txt.bz2
          --unihan-sources ${FILORA_UNIHAN_DIR}/Unihan_IRGSources.txt.bz2
          --terra ${FILORA_TERRA_TABLE}
          --terra-dict ${FILORA_TERRA_DICT}
          --overrides ${PROJECT_SOURCE_DIR}/resources/pinyin_overrides.txt
          --opencc ${FILORA_OPENCC}
          --output ${FILORA_PINYIN_DATA}
  DEPENDS ${PROJECT_SOURCE_DIR}/scripts/gen_pinyin_data.py ${PROJECT_SOURCE_DIR}/resources/pinyin_overrides.txt
          ${FILORA_UNIHAN_DIR}/Unihan_Readings.txt.bz2 ${FILORA_UNIHAN_DIR}/Unihan_IRGSources.txt.bz2
          ${FILORA_TERRA_TABLE} ${FILORA_TERRA_DICT}
  COMMENT "Generating pinyin.dat"
  VERBATIM)
add_custom_target(filora_pinyin_data ALL DEPENDS ${FILORA_PINYIN_DATA})
