# The program's icon: drawn by hand in data/icons/, rendered by rsvg-convert into PNG files at the
# sizes that the window and the desktop's icon theme ask for.
set(APP_ICON_SVG ${PROJECT_SOURCE_DIR}/data/icons/duzezerozaradiruzidu.svg)
set(APP_ICON_SIZES 16 32 48 64 128 256)
set(APP_ICON_DIR ${CMAKE_BINARY_DIR}/icons)  # holds <size>.png

# Adds the rules that render the PNG files and puts their paths in `outputs`. Call it once, in the
# directory of the target that uses them; others may install the files from APP_ICON_DIR.
function(render_app_icons outputs)
    find_program(RSVG_CONVERT rsvg-convert)
    if(NOT RSVG_CONVERT)
        message(FATAL_ERROR "The program's icon needs rsvg-convert: apt-get install librsvg2-bin "
                            "(scripts/setup-debian.sh installs it).")
    endif()
    set(pngs)
    foreach(size IN LISTS APP_ICON_SIZES)
        set(png ${APP_ICON_DIR}/${size}.png)
        add_custom_command(OUTPUT ${png}
            COMMAND ${CMAKE_COMMAND} -E make_directory ${APP_ICON_DIR}
            COMMAND ${RSVG_CONVERT} --width ${size} --height ${size} --output ${png} ${APP_ICON_SVG}
            DEPENDS ${APP_ICON_SVG}
            COMMENT "Rendering the program's icon at ${size} px"
            VERBATIM)
        list(APPEND pngs ${png})
    endforeach()
    set(${outputs} ${pngs} PARENT_SCOPE)
endfunction()
