add_library(sounding STATIC sounding.cpp)
target_include_directories(sounding PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
