list(APPEND APP_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/FirstRun.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FirstRun.h
  ${CMAKE_CURRENT_LIST_DIR}/HelpOverview.cpp
  ${CMAKE_CURRENT_LIST_DIR}/HelpOverview.h
  ${CMAKE_CURRENT_LIST_DIR}/ProgramIcon.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ProgramIcon.h
  ${CMAKE_CURRENT_LIST_DIR}/ShellIntegration.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ShellIntegration.h
)
