# Sounding file records, derived sizes and chain walks (no platform dependency).
add_library(sounding STATIC sounding.cpp chain.cpp)
target_include_directories(sounding PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})

add_executable(sounding_tests tests/sounding_layout_test.cpp tests/chain_walks_test.cpp)
target_link_libraries(sounding_tests PRIVATE sounding GTest::gtest_main)
target_include_directories(sounding_tests PRIVATE tests)
gtest_discover_tests(sounding_tests)
