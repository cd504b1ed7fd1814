velmora_fuzz(sitemap velmora_crawler)
