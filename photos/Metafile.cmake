# Windows metafile pictures: parser, object table, bitmaps, text and the QPainter player.
target_sources(zylcore PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/WmfBitmap.cpp ${CMAKE_CURRENT_LIST_DIR}/WmfBitmap.h
    ${CMAKE_CURRENT_LIST_DIR}/WmfBytes.h
    ${CMAKE_CURRENT_LIST_DIR}/WmfDecoder.cpp ${CMAKE_CURRENT_LIST_DIR}/WmfDecoder.h
    ${CMAKE_CURRENT_LIST_DIR}/WmfDocument.h
    ${CMAKE_CURRENT_LIST_DIR}/WmfFontMatcher.cpp ${CMAKE_CURRENT_LIST_DIR}/WmfFontMatcher.h
    ${CMAKE_CURRENT_LIST_DIR}/WmfObjects.h
    ${CMAKE_CURRENT_LIST_DIR}/WmfObjectTable.cpp ${CMAKE_CURRENT_LIST_DIR}/WmfObjectTable.h
    ${CMAKE_CURRENT_LIST_DIR}/WmfParser.cpp ${CMAKE_CURRENT_LIST_DIR}/WmfParser.h
    ${CMAKE_CURRENT_LIST_DIR}/WmfPlayer.cpp ${CMAKE_CURRENT_LIST_DIR}/WmfPlayer.h
    ${CMAKE_CURRENT_LIST_DIR}/WmfRasterOp.cpp ${CMAKE_CURRENT_LIST_DIR}/WmfRasterOp.h
    ${CMAKE_CURRENT_LIST_DIR}/WmfRecord.h
    ${CMAKE_CURRENT_LIST_DIR}/WmfTextCodec.cpp ${CMAKE_CURRENT_LIST_DIR}/WmfTextCodec.h
)
