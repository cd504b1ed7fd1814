# Not a Google Benchmark: the crawl-and-save driver that bench/offline_copy_bench.sh times against wget2 and httrack.
add_executable(offline_copy_driver ${CMAKE_CURRENT_SOURCE_DIR}/offline_copy_driver.cpp)
target_link_libraries(offline_copy_driver PRIVATE velmora_crawler)
