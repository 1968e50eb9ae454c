target_sources(zylcore PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/WmfDecoder.cpp ${CMAKE_CURRENT_LIST_DIR}/WmfDecoder.h
)
