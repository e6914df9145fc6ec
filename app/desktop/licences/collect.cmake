# The open-source licences the App ships, as Qt resources: for each entry of registry.json, the
# licence text taken at build time from its package (a Debian package's copyright file, or one of
# the licence files that scripts/install-deps keeps beside ONNX Runtime), and licences.json, which
# names the packages of each entry and its text's resource.
#
# crateloom_licence_resources(<target> REGISTRY <file> ONNXRUNTIME_LICENSES <folder>)
function(crateloom_licence_resources target)
    cmake_parse_arguments(ARG "" "REGISTRY;ONNXRUNTIME_LICENSES" "" ${ARGN})
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${ARG_REGISTRY})
    file(READ ${ARG_REGISTRY} registry)
    string(JSON count LENGTH "${registry}")
    set(out ${CMAKE_CURRENT_BINARY_DIR}/licences)
    set(index "[]")
    set(texts "")
    set(kept 0)
    math(EXPR last "${count} - 1")
    foreach(i RANGE ${last})
        string(JSON packages GET "${registry}" ${i} packages)
        string(JSON debian ERROR_VARIABLE no_debian GET "${registry}" ${i} debian)
        string(JSON ort ERROR_VARIABLE no_ort GET "${registry}" ${i} onnxruntime)
        if(NOT no_debian)
            set(source /usr/share/doc/${debian}/copyright)
        elseif(NOT no_ort)
            set(source ${ARG_ONNXRUNTIME_LICENSES}/${ort})
        else()
            message(FATAL_ERROR "licence registry entry ${i} names no source")
        endif()
        if(NOT EXISTS ${source})
            # The page lists what can be found; a missing file is said here, at configure time.
            message(WARNING "licence text ${source} not found (run scripts/install-deps); "
                            "entry ${packages} is left out of the licences page")
            continue()
        endif()
        set(name ${kept}.txt)
        add_custom_command(OUTPUT ${out}/${name}
            COMMAND ${CMAKE_COMMAND} -E copy ${source} ${out}/${name}
            DEPENDS ${source}
            COMMENT "Licence text of ${packages}")
        list(APPEND texts ${out}/${name})
        string(JSON index SET "${index}" ${kept} "{\"packages\": ${packages}, \"text\": \"${name}\"}")
        math(EXPR kept "${kept} + 1")
    endforeach()
    file(GENERATE OUTPUT ${out}/licences.json CONTENT "${index}\n")
    qt_add_resources(${target} crateloom_licences
        PREFIX /crateloom/licences
        BASE ${out}
        FILES ${out}/licences.json ${texts})
endfunction()
