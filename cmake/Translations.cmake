# The translation template: every text the windows show, gathered by Qt's lupdate from the
# sources into translations/inkrider.ts in the build folder, for translators to start from.
find_program(INKRIDER_LUPDATE NAMES lupdate lupdate-qt6
             HINTS "${QT6_INSTALL_PREFIX}/${QT6_INSTALL_BINS}" /usr/lib/qt6/bin)
set(INKRIDER_TRANSLATION_TEMPLATE ${CMAKE_BINARY_DIR}/translations/inkrider.ts)
if(NOT INKRIDER_LUPDATE)
    message(WARNING "lupdate not found (Debian: qt6-l10n-tools): no translation template")
    return()
endif()
file(GLOB_RECURSE inkrider_translated_sources CONFIGURE_DEPENDS
     ${PROJECT_SOURCE_DIR}/src/*.cpp ${PROJECT_SOURCE_DIR}/src/*.h)
# The file list goes in a file of its own: the command line stays short.
set(inkrider_translated_list ${CMAKE_BINARY_DIR}/translations/sources.lst)
string(REPLACE ";" "\n" inkrider_translated_lines "${inkrider_translated_sources}")
file(GENERATE OUTPUT ${inkrider_translated_list} CONTENT "${inkrider_translated_lines}\n")
add_custom_command(
    OUTPUT ${INKRIDER_TRANSLATION_TEMPLATE}
    COMMAND ${INKRIDER_LUPDATE} -silent -no-obsolete -locations relative
            @${inkrider_translated_list} -ts ${INKRIDER_TRANSLATION_TEMPLATE}
    DEPENDS ${inkrider_translated_sources} ${inkrider_translated_list}
    COMMENT "Gathering the translation template")
add_custom_target(translation_template ALL DEPENDS ${INKRIDER_TRANSLATION_TEMPLATE})
