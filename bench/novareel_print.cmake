# Printing benchmark: the full-page screen dump to a printer file.
add_executable(novareel_print_bench novareel_print.cpp)
target_link_libraries(novareel_print_bench PRIVATE nr_print benchmark::benchmark)
