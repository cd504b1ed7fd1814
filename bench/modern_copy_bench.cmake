# Not a Google Benchmark: writes the new-project file that bench/modern_copy_bench.sh scans with.
add_executable(new_project_file ${CMAKE_CURRENT_SOURCE_DIR}/new_project_file.cpp)
target_link_libraries(new_project_file PRIVATE velmora_project)
# Not a Google Benchmark: the browser check of each copy in bench/modern_copy_bench.sh --fixture.
if(TARGET velmora_test_support)
  add_executable(modern_copy_probe ${CMAKE_CURRENT_SOURCE_DIR}/modern_copy_probe.cpp)
  target_link_libraries(modern_copy_probe PRIVATE velmora_test_support)
endif()
