velmora_bench(docreader velmora_parsing gumbo)
