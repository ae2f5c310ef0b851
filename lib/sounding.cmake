# Sounding file records, derived sizes and chain walks (no platform dependency).
add_library(sounding STATIC sounding.cpp chain.cpp)
target_include_directories(sounding PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
