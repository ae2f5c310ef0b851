# libFuzzer targets (clang, SND_FUZZ=ON): the sounding library, snddump and pcl2png over arbitrary files.
if(SND_FUZZ AND TARGET snddump_lib)
  # Coverage instrumentation for the code under test; the sanitizers come with SND_SANITIZE.
  foreach(lib sounding echophase snddump_lib)
    target_compile_options(${lib} PRIVATE -fsanitize=fuzzer-no-link)
  endforeach()
  add_executable(fuzz_sounding fuzz/fuzz_sounding.cpp)
  target_compile_options(fuzz_sounding PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_options(fuzz_sounding PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_libraries(fuzz_sounding PRIVATE snddump_lib)
endif()

# pcl2png's reader over arbitrary streams.
if(SND_FUZZ AND TARGET pcl2png_lib)
  target_compile_options(pcl2png_lib PRIVATE -fsanitize=fuzzer-no-link)
  add_executable(fuzz_pcl2png fuzz/fuzz_pcl2png.cpp)
  target_compile_options(fuzz_pcl2png PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_options(fuzz_pcl2png PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_libraries(fuzz_pcl2png PRIVATE pcl2png_lib)
endif()
