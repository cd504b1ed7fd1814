velmora_fuzz(charset velmora_crawler)
