# Needs the window module, which only builds where Qt does.
if(TARGET velmora_ui)
  velmora_bench(data_views velmora_ui)
endif()
