# The layers of the source tree and the folders each may include: a folder
# is a layer, and an include names its folder ("console/console.h"). The
# one table both the build's include roots (cmake/zemta_layers.cmake) and
# the include check (cmake/check_layers.cmake) read. Every list is closed
# under inclusion: whatever an allowed folder's headers include is allowed
# too. main.cpp, at the top of the tree, belongs to app.
#
#   support     text, files, threads, the code page 437 table, the byte source
#   screen      the 80x25 screen model
#   console     the console, its backends, widgets, the line editor
#   sauce       the SAUCE record, read and written
#   depthmap    pictures and words to depth maps; zemta-map
#   generation  a text depth map to a picture file
#   app         what a person sees and does; zemta
#   viewer      ANSI pictures to text, PNG and web pages; zemta-view
set(ZEMTA_LAYERS support screen console sauce depthmap generation app viewer)

set(ZEMTA_LAYER_support support)
set(ZEMTA_LAYER_screen screen support)
set(ZEMTA_LAYER_console console screen support)
set(ZEMTA_LAYER_sauce sauce support)
set(ZEMTA_LAYER_depthmap depthmap support)
set(ZEMTA_LAYER_generation generation support)
set(ZEMTA_LAYER_app app generation console screen sauce depthmap support)
set(ZEMTA_LAYER_viewer viewer screen sauce support)
