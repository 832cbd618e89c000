# Generates the zh_CN.GBK locale into LOCALES, for the test that runs under a
# double-byte character set. Machines seldom have it installed.
if(EXISTS ${LOCALES}/zh_CN.GBK/LC_CTYPE)
    return()
endif()
file(MAKE_DIRECTORY ${LOCALES})
execute_process(COMMAND localedef -i zh_CN -f GBK ${LOCALES}/zh_CN.GBK
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT EXISTS ${LOCALES}/zh_CN.GBK/LC_CTYPE)
    message(WARNING "No GBK locale could be made (localedef: ${result}): ${output}\n"
                    "The GBK test will skip.")
endif()
