# Flags of a fuzzing build: every library gets libFuzzer's coverage hooks and the checks, so the
# fuzz targets explore the program's own code; whatever links gets the sanitizer runtimes.
if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "VIDEOTEKA_FUZZ needs clang, not ${CMAKE_CXX_COMPILER_ID}")
endif()
target_compile_options(videoteka_options INTERFACE -fsanitize=fuzzer-no-link,address,undefined
                       -fno-sanitize-recover=undefined -fno-omit-frame-pointer
                       -D_GLIBCXX_ASSERTIONS -O1)
target_link_options(videoteka_options INTERFACE -fsanitize=address,undefined)
