# Qt libraries and programs. Each target appears once its folder holds sources.
find_package(Qt6 REQUIRED COMPONENTS Widgets)
# Meta-object code only for the Qt targets; the plain library and its tests need none.

function(qv_glob out)
  file(GLOB_RECURSE files CONFIGURE_DEPENDS ${ARGN})
  set(${out} ${files} PARENT_SCOPE)
endfunction()

qv_glob(QVVIEW_LIB_SOURCES image/view/*.cpp image/filters/dialogs/*.cpp)
if(QVVIEW_LIB_SOURCES)
  add_library(qvimage_view STATIC ${QVVIEW_LIB_SOURCES})
  target_link_libraries(qvimage_view PUBLIC qvimage Qt6::Widgets)
  set_target_properties(qvimage_view PROPERTIES AUTOMOC ON)
endif()

qv_glob(QVPLATFORM_SOURCES platform/*.cpp)
if(QVPLATFORM_SOURCES)
  add_library(qvplatform STATIC ${QVPLATFORM_SOURCES})
  target_include_directories(qvplatform PUBLIC ${CMAKE_SOURCE_DIR})
  # Xml: the desktop's recent-files list; X11/xcb: active window and hot key; SANE: scanners.
  find_package(Qt6 REQUIRED COMPONENTS Xml)
  find_package(X11 REQUIRED)
  find_library(QV_SANE_LIBRARY sane REQUIRED)
  target_link_libraries(qvplatform PUBLIC qvimage Qt6::Widgets Qt6::Xml
                        PRIVATE X11::X11 X11::xcb ${QV_SANE_LIBRARY})
  set_target_properties(qvplatform PROPERTIES AUTOMOC ON)
endif()

# The viewer is a library of windows and commands, so its tests link the same code the
# program runs; the program itself is only its main().
qv_glob(QVVIEWER_SOURCES viewer/*.cpp effects/dialogs/*.cpp)
list(FILTER QVVIEWER_SOURCES EXCLUDE REGEX "viewer/app/main\\.cpp$")
if(QVVIEWER_SOURCES)
  find_package(Qt6 REQUIRED COMPONENTS PrintSupport)
  # libsodium: Encrypt/Decrypt derives its key with Argon2id and scrambles with XChaCha20.
  pkg_check_modules(SODIUM REQUIRED IMPORTED_TARGET libsodium)
  add_library(qvviewer STATIC ${QVVIEWER_SOURCES})
  target_link_libraries(qvviewer PUBLIC qvimage_view qvplatform Qt6::PrintSupport
                        PRIVATE PkgConfig::SODIUM)
  set_target_properties(qvviewer PROPERTIES AUTOMOC ON)
  # The viewer's HTML help travels inside the program (":/help"); opening it copies the pages
  # to the user's data folder for the desktop's browser.
  file(GLOB QV_VIEWER_HELP CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/viewer/help/*)
  qt_add_resources(qvviewer viewer_help PREFIX /help BASE ${CMAKE_SOURCE_DIR}/viewer/help FILES ${QV_VIEWER_HELP})
  add_executable(qvview viewer/app/main.cpp)
  target_link_libraries(qvview PRIVATE qvviewer)
endif()

# The browser likewise: windows, models and workers in `qvbrowser`, main() in the program. The
# help page goes next to the program, where the Help command looks for it.
qv_glob(QVBROWSER_SOURCES browser/*.cpp)
list(FILTER QVBROWSER_SOURCES EXCLUDE REGEX "browser/app/main\\.cpp$")
if(QVBROWSER_SOURCES AND EXISTS ${CMAKE_SOURCE_DIR}/browser/app/main.cpp)
  # PrintSupport: the slide show prints sheets of thumbnails.
  find_package(Qt6 REQUIRED COMPONENTS PrintSupport)
  add_library(qvbrowser STATIC ${QVBROWSER_SOURCES})
  target_link_libraries(qvbrowser PUBLIC qvimage_view qvplatform Qt6::PrintSupport)
  set_target_properties(qvbrowser PROPERTIES AUTOMOC ON)
  add_executable(QvBrowse browser/app/main.cpp)
  target_link_libraries(QvBrowse PRIVATE qvbrowser)
  if(EXISTS ${CMAKE_SOURCE_DIR}/browser/help/qvbrowse.html)
    configure_file(browser/help/qvbrowse.html ${CMAKE_BINARY_DIR}/qvbrowse.html COPYONLY)
  endif()
endif()
