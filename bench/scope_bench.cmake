velmora_bench(scope velmora_crawler)
