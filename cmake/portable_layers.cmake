# The layers above the seam, the same for every platform's build: the
# framework (with the translations compiled in), the controls and the
# application without its entry. Included after core and JPEG::JPEG exist.
file(GLOB FRAMEWORK_SRC CONFIGURE_DEPENDS framework/*.cpp)
add_library(framework STATIC ${FRAMEWORK_SRC})
target_link_libraries(framework PUBLIC core PRIVATE JPEG::JPEG)
add_subdirectory(po)  # the translations, compiled into the framework

file(GLOB CONTROLS_SRC CONFIGURE_DEPENDS controls/*.cpp)
add_library(controls STATIC ${CONTROLS_SRC})
target_link_libraries(controls PUBLIC framework)

file(GLOB APP_SRC CONFIGURE_DEPENDS app/*.cpp)
list(REMOVE_ITEM APP_SRC ${CMAKE_SOURCE_DIR}/app/main.cpp)  # the entry: each program links its own
add_library(app_lib STATIC ${APP_SRC})
target_link_libraries(app_lib PUBLIC controls)
set_property(SOURCE app/options.cpp APPEND PROPERTY COMPILE_DEFINITIONS VELMORA_VERSION="${PROJECT_VERSION}")
