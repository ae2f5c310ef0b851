# Screen model, DOS services, headless presenter and the console cell fonts.
find_package(ZLIB REQUIRED)
list(APPEND PLATFORM_SOURCES
  consolefont.cpp
  cp437.cpp
  dosfs.cpp
  gfx_draw.cpp
  gfx_text.cpp
  headless.cpp
  mouse.cpp
  png_writer.cpp
  presenters.cpp
  render.cpp
  runtime.cpp
  script.cpp
  utf8.cpp)
list(APPEND PLATFORM_LIBS ZLIB::ZLIB)
