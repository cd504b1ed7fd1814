# Not a Google Benchmark: writes the new-project file that bench/modern_copy_bench.sh scans with.
add_executable(new_project_file ${CMAKE_CURRENT_SOURCE_DIR}/new_project_file.cpp)
target_link_libraries(new_project_file PRIVATE velmora_project)
