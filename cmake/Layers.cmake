# The folders of the program, lowest first. Each may include only itself and those before it.
set(TESSARO_LAYERS platform ftp components extras core dialogs app)

# tessaro_library(<name> [DIR <folder>] [RECURSE] [NO_WIDGETS] LINKS <libraries>...)
# A static library of the sources in a folder. NO_WIDGETS fails the configuration when any of the
# libraries brings Qt Widgets in.
function(tessaro_library name)
    cmake_parse_arguments(ARG "RECURSE;NO_WIDGETS" "DIR" "LINKS" ${ARGN})
    set(dir "${CMAKE_CURRENT_SOURCE_DIR}/${ARG_DIR}")
    if(ARG_RECURSE)
        file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${dir}/*.cpp" "${dir}/*.h")
    else()
        file(GLOB sources CONFIGURE_DEPENDS "${dir}/*.cpp" "${dir}/*.h")
    endif()
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC "${PROJECT_SOURCE_DIR}")
    target_link_libraries(${name} PUBLIC ${ARG_LINKS})
    if(ARG_NO_WIDGETS)
        tessaro_forbid_widgets(${name} ${name})
    endif()
endfunction()

function(tessaro_forbid_widgets owner library)
    if(library STREQUAL "Qt6::Widgets")
        message(FATAL_ERROR "${owner} must not link Qt Widgets")
    elseif(TARGET ${library} AND NOT library MATCHES "::")
        get_target_property(links ${library} LINK_LIBRARIES)
        foreach(link IN LISTS links)
            tessaro_forbid_widgets(${owner} ${link})
        endforeach()
    endif()
endfunction()

add_custom_target(layers ALL
    COMMAND ${CMAKE_COMMAND} "-DROOT=${PROJECT_SOURCE_DIR}" "-DLAYERS=${TESSARO_LAYERS}"
            -P "${CMAKE_CURRENT_LIST_DIR}/CheckIncludes.cmake"
    COMMENT "Checking that no folder includes a higher one"
    VERBATIM)
