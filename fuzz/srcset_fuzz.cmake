velmora_fuzz(srcset velmora_crawler)
