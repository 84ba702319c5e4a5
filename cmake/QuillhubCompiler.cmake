# Compiler settings shared by every target of the project.

add_library(quillhub_warnings INTERFACE)
target_compile_options(quillhub_warnings INTERFACE -Wall -Wextra)
if(QUILLHUB_WERROR)
    target_compile_options(quillhub_warnings INTERFACE -Werror)
endif()

if(QUILLHUB_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
endif()

if(QUILLHUB_FUZZ)
    # Coverage instrumentation for every library a fuzzer reaches, and the sanitizers that make a finding visible.
    add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined)
endif()

# Applies the project's warnings and definitions to a target.
function(quillhub_target target)
    target_link_libraries(${target} PRIVATE quillhub_warnings)
    target_compile_definitions(${target} PRIVATE QT_NO_FOREACH QT_NO_URL_CAST_FROM_STRING)
endfunction()
