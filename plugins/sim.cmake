# The simulated pen: a BLE central that plays the pen's side of the link, for
# tests, the fuzzer and the benchmarks. Never linked into the shipped program.
add_library(quillhub_sim_pen SHARED
    sim/sim_pen_export.h
    sim/simulated_pen.cpp sim/simulated_pen.h
)
target_compile_definitions(quillhub_sim_pen PRIVATE QUILLHUB_SIM_PEN_LIBRARY)
target_link_libraries(quillhub_sim_pen PUBLIC quillhub_plugin_api QCoro6::Core Qt6::Core)
quillhub_target(quillhub_sim_pen)
