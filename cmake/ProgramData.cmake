# Everything the program reads at run time is put beside the executable:
# the files of data/ as they are, and what is built from other sources
# (the font, the compiled translations, the Hunspell dictionary).

file(GLOB_RECURSE lenmoss_data_files CONFIGURE_DEPENDS
     RELATIVE ${PROJECT_SOURCE_DIR}/data ${PROJECT_SOURCE_DIR}/data/*)
set(lenmoss_data_outputs)
foreach(file IN LISTS lenmoss_data_files)
    add_custom_command(OUTPUT ${LENMOSS_PROGRAM_DIR}/${file}
        COMMAND ${CMAKE_COMMAND} -E copy_if_different
                ${PROJECT_SOURCE_DIR}/data/${file} ${LENMOSS_PROGRAM_DIR}/${file}
        DEPENDS ${PROJECT_SOURCE_DIR}/data/${file}
        COMMENT "Copying data/${file}")
    list(APPEND lenmoss_data_outputs ${LENMOSS_PROGRAM_DIR}/${file})
endforeach()

# "Mensch": DejaVu Sans Mono under the family name the program asks for.
set(LENMOSS_FONT_SOURCE /usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf
    CACHE FILEPATH "Font that font/mensch.ttf is made from")
add_custom_command(OUTPUT ${LENMOSS_PROGRAM_DIR}/font/mensch.ttf
    COMMAND /usr/bin/python3 ${PROJECT_SOURCE_DIR}/tools/makefont.py
            ${LENMOSS_FONT_SOURCE} ${LENMOSS_PROGRAM_DIR}/font/mensch.ttf
    DEPENDS ${PROJECT_SOURCE_DIR}/tools/makefont.py ${LENMOSS_FONT_SOURCE}
    COMMENT "Building font/mensch.ttf")

# The English Hunspell dictionaries, British and American, in the folder the
# speller opens.
set(LENMOSS_HUNSPELL_DIR /usr/share/hunspell CACHE PATH "Folder holding en_GB and en_US .aff and .dic")
set(lenmoss_dictionary_outputs)
foreach(dictionary en_GB en_US)
    foreach(suffix aff dic)
        set(out ${LENMOSS_PROGRAM_DIR}/spell/dict/${dictionary}.${suffix})
        add_custom_command(OUTPUT ${out}
            COMMAND ${CMAKE_COMMAND} -E copy ${LENMOSS_HUNSPELL_DIR}/${dictionary}.${suffix} ${out}
            DEPENDS ${LENMOSS_HUNSPELL_DIR}/${dictionary}.${suffix}
            COMMENT "Copying the Hunspell dictionary ${dictionary}.${suffix}")
        list(APPEND lenmoss_dictionary_outputs ${out})
    endforeach()
endforeach()

# The learner's own word list lives in the user's data folder, never here.

# The word database of the phonetic lookup, made from Debian's word list,
# espeak-ng and WordNet whenever it is missing or its sources change.
set(LENMOSS_WORD_LIST /usr/share/dict/british-english CACHE FILEPATH "Words of the lookup")
set(LENMOSS_WORDNET_DIR /usr/share/wordnet CACHE PATH "WordNet's index.* and data.* files")
add_custom_command(OUTPUT ${LENMOSS_PROGRAM_DIR}/dict/words.db
    COMMAND ${CMAKE_COMMAND} -E make_directory ${LENMOSS_PROGRAM_DIR}/dict
    COMMAND lenmoss_makewords ${LENMOSS_WORD_LIST} ${LENMOSS_WORDNET_DIR} ${LENMOSS_PROGRAM_DIR}/dict/words.db
    DEPENDS lenmoss_makewords ${LENMOSS_WORD_LIST}
            ${LENMOSS_WORDNET_DIR}/index.noun ${LENMOSS_WORDNET_DIR}/data.noun
    COMMENT "Building dict/words.db")
add_custom_target(lenmoss_words ALL DEPENDS ${LENMOSS_PROGRAM_DIR}/dict/words.db)

# British and American spellings of the same words and how common each
# word is, for the check, from Debian's word lists in their three sizes.
set(LENMOSS_WORD_LISTS_DIR /usr/share/dict CACHE PATH "Folder holding british-english and american-english, -small and -large")
set(lenmoss_word_lists)
foreach(list british-english american-english)
    foreach(size "-small" "" "-large")
        list(APPEND lenmoss_word_lists ${LENMOSS_WORD_LISTS_DIR}/${list}${size})
    endforeach()
endforeach()
add_custom_command(OUTPUT ${LENMOSS_PROGRAM_DIR}/dict/spellings.txt ${LENMOSS_PROGRAM_DIR}/dict/wordclasses.txt
    COMMAND ${CMAKE_COMMAND} -E make_directory ${LENMOSS_PROGRAM_DIR}/dict
    COMMAND /usr/bin/python3 ${PROJECT_SOURCE_DIR}/tools/makespellings.py ${LENMOSS_WORD_LISTS_DIR}
            ${LENMOSS_PROGRAM_DIR}/dict/spellings.txt ${LENMOSS_PROGRAM_DIR}/dict/wordclasses.txt
    DEPENDS ${PROJECT_SOURCE_DIR}/tools/makespellings.py ${lenmoss_word_lists}
    COMMENT "Building dict/spellings.txt and dict/wordclasses.txt")
add_custom_target(lenmoss_spellings ALL
    DEPENDS ${LENMOSS_PROGRAM_DIR}/dict/spellings.txt ${LENMOSS_PROGRAM_DIR}/dict/wordclasses.txt)

file(GLOB lenmoss_ts_files CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/translations/*.ts)
set_source_files_properties(${lenmoss_ts_files} PROPERTIES
    OUTPUT_LOCATION ${LENMOSS_PROGRAM_DIR}/translations)
qt_add_lrelease(lenmoss TS_FILES ${lenmoss_ts_files})

add_custom_target(lenmoss_data ALL DEPENDS
    ${lenmoss_data_outputs}
    ${LENMOSS_PROGRAM_DIR}/font/mensch.ttf
    ${lenmoss_dictionary_outputs})
add_dependencies(lenmoss lenmoss_data lenmoss_skin_images lenmoss_spellings)
