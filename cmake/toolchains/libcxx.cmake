# Native build with clang++ over LLVM's libc++ instead of libstdc++. The
# installed GoogleTest and Google Benchmark are built against libstdc++, so
# GoogleTest must be built from source with this toolchain (the libcxx
# preset sets FETCHCONTENT_SOURCE_DIR_GOOGLETEST) and the benchmarks stay off.
# The C compiler is clang too: GoogleTest's project enables C, and the link
# flag reaches that language's checks as well.
set(CMAKE_C_COMPILER clang)
set(CMAKE_CXX_COMPILER clang++)
set(CMAKE_CXX_FLAGS_INIT -stdlib=libc++)
set(CMAKE_EXE_LINKER_FLAGS_INIT -stdlib=libc++)
