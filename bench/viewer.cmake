# The viewer's sounding loader: opening a file anew, opening it for a redraw, reading it through.
if(TARGET nr_viewer)
  add_executable(bench_viewer_loader viewer_loader.cpp)
  target_link_libraries(bench_viewer_loader PRIVATE nr_viewer benchmark::benchmark)
endif()
