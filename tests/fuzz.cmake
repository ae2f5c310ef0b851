# libFuzzer targets (clang, SND_FUZZ=ON): the sounding library and snddump over arbitrary files.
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

# novareel's displays (ionogram and map) drawing arbitrary files headless through the loader.
if(SND_FUZZ AND TARGET nr_iono AND TARGET nr_map)
  foreach(lib sndgraf nr_iono nr_map nr_viewer)
    target_compile_options(${lib} PRIVATE -fsanitize=fuzzer-no-link)
  endforeach()
  add_executable(fuzz_novareel_draw fuzz/fuzz_novareel_draw.cpp)
  target_compile_options(fuzz_novareel_draw PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_options(fuzz_novareel_draw PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_libraries(fuzz_novareel_draw PRIVATE nr_iono nr_map snd_fonts)
endif()
