list(APPEND TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/ReportSourceTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ExportNumberingTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TableExportTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DiagramExportTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PlotExportTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Plot2DPictureTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TemplateExportTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ExportTargetsTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ExportDispatchTest.cpp
)
