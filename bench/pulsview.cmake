# pulsview benchmarks: the full and FTR reports of a large sounding.
add_executable(pulsview_bench pulsview_reports.cpp)
target_link_libraries(pulsview_bench PRIVATE pulsview_core benchmark::benchmark)
