velmora_bench(regex velmora_parsing)
