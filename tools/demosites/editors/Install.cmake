# cmake -DNPM=... -DSOURCE=... -DFOLDER=... -DSTAMP=... -P Install.cmake
# Installs the pinned editor packages into FOLDER. A machine without the registry builds on: the
# tests that need the editors say they were skipped, and why.
file(MAKE_DIRECTORY "${FOLDER}")
file(COPY "${SOURCE}/package.json" "${SOURCE}/package-lock.json" DESTINATION "${FOLDER}")
execute_process(COMMAND "${NPM}" ci --no-audit --no-fund --ignore-scripts --loglevel=error
                        --fetch-retries=1 --fetch-timeout=30000
                WORKING_DIRECTORY "${FOLDER}" RESULT_VARIABLE result)
if(result EQUAL 0)
    file(TOUCH "${STAMP}")
else()
    file(REMOVE "${STAMP}")
    message(WARNING "The demo sites' editor packages could not be installed (npm ci: ${result})")
endif()
