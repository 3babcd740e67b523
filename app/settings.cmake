list(APPEND APP_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/Optionen.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Optionen.h
  ${CMAKE_CURRENT_LIST_DIR}/OptionenFeatures.cpp
  ${CMAKE_CURRENT_LIST_DIR}/OptionenStore.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SettingsIO.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SettingsIO.h
  ${CMAKE_CURRENT_LIST_DIR}/SettingsPools.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SettingsPools.h
)
