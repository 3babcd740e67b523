// The bilingual text table. Position n of this table is line n of a
// language file, so entries are never moved, inserted or removed: a new text
// takes a free position. Positions with id 0 (other than 0 itself) are kept
// free on purpose. Texts are Windows-1252; non-ASCII bytes are written as
// escapes.
#include "app/TextTable.h"

// Holds each text as an id with its German and English wording; the trailing number on a row is
// its position. Catalogue rows are '#'-separated fields that name other rows by id: 11000 begins
// with 11006, the row with the caption "device type:". A hex escape swallows every hex digit after
// it, so a literal is split where the next letter is a to f, as in "pr\xFC" "fen";
// "Verkn\xFCpfung" needs no split. Surplus rows fail to compile, but missing ones leave null text
// pointers at the end. The header's extern declaration gives this const array external linkage, so
// the include must stay.
const TextTableEntry TextTable[TextTableSize] = {
    {0, "", ""}, // 0
    {600, "L\xE4ngeneinheitsauswahl ...", "select length unit ..."}, // 1
    {601, "Bitte w\xE4hlen Sie die anzuzeigende Einheit f\xFCr L\xE4ngenangabe aus.", "Please select an unit for showing of length values."}, // 2
    {0, "", ""}, // 3
    {701, "Das Programm befindet sich bereits auf der Festplatte dieses Computers an der oben genannten Position.", "The program is already located on the hard disk of this computer at the position named above."}, // 4
    {0, "", ""}, // 5
    {703, "Registrierungsschl\xFCssel nicht erstellbar:", "Couldt not create registry key:"}, // 6
    {704, "Das Installationsverzeichnis konnte nicht angelegt werden:", "Could not create the installation folder:"}, // 7
    {0, "", ""}, // 8
    {0, "", ""}, // 9
    {707, "Programm installieren", "install program"}, // 10
    {0, "", ""}, // 11
    {709, "Beenden", "abort"}, // 12
    {710, "Weiter benutzen", "keep installation path"}, // 13
    {711, "Neues w\xE4hlen", "select new"}, // 14
    {712, "Installationsverzeichnis w\xE4hlen ...", "select installation path..."}, // 15
    {713, "Das Programm wird von einem Wechseldatentr\xE4ger gestartet. Eine Installation, die weiterhin von diesem Datentr\xE4ger startet, ist unter Windows XP m\xF6glich; eine Installation auf der Festplatte ist jedoch vorzuziehen.", "The program is started from a removable medium. An installation that keeps starting from this medium is possible on Windows XP, but an installation on the hard disk is preferable."}, // 16
    {714, "Das Programm wird von einer RAM-Disk gestartet. Eine Installation auf der Festplatte ist notwendig.", "The program is started from a RAM disk. An installation on the hard disk is necessary."}, // 17
    {715, "Das Programm wird von einem Netzlaufwerk gestartet. F\xFCr mobile Computer ist eine Installation auf der Festplatte ratsam.", "The program is started from a network drive. For mobile computers an installation on the hard disk is advisable."}, // 18
    {716, "\r\n\r\nSoll dieses Verzeichnis das endg\xFCltige Installationsverzeichnis bleiben oder wollen Sie ein neues w\xE4hlen?", "\r\n\r\nShall this folder stay the final installation folder or do you want to select a new one?"}, // 19
    {717, "W\xE4hlen Sie ein neues Installationsverzeichnis, in das alle Dateien kopiert werden k\xF6nnen. Dort wird folgendes Unterverzeichnis angelegt:", "Select a new installation folder into which all files can be copied. The following sub-folder will be created there:"}, // 20
    {718, "An dieser Stelle kann nicht geschrieben werden oder ein Verzeichnis dieses Namens ist bereits vorhanden. Bitte pr\xFC" "fen Sie dies und Ihre Schreibrechte; eventuell sind Administratorrechte n\xF6tig.", "Nothing can be written at this position or a folder of this name already exists. Please check this and your write permissions; administrator rights may be needed."}, // 21
    {719, "Dateien kopieren ...", "copy files ..."}, // 22
    {720, "Verzeichnis w\xE4hlen ...", "select installation folder"}, // 23
    {721, "Starte kopieren...", "start to copy ..."}, // 24
    {722, "Das Kopieren der Programmdateien ist fehlgeschlagen:", "Copying the program files failed:"}, // 25
    {723, "Programmdateien wurden kopiert.", "Program files were copied."}, // 26
    {724, "Das Programm muss aus dem neuen Installationsverzeichnis neu gestartet werden.", "The program has to be restarted from the new installation folder."}, // 27
    {6253, "Die Probendatei wurde nicht vollst\xE4ndig gelesen; es fehlen Proben in den Probensets: ", "The sample file was not read completely; samples are missing in the sample sets: "}, // 28
    {6254, "Die Probendatei wurde nicht vollst\xE4ndig gelesen. Wird sie \xFC" "berschrieben, gehen die nicht gelesenen Proben verloren. Trotzdem \xFC" "berschreiben?", "The sample file was not read completely. If it is overwritten, the samples not read get lost. Overwrite anyway?"}, // 29
    {6255, "Die Probendatei konnte nicht gelesen werden: ", "The sample file could not be read: "}, // 30
    {728, "W\xE4hlen Sie ein beschreibbares Verzeichnis als Wurzel- bzw. Projektverzeichnis f\xFCr Archive, Projekte und Protokolldaten. Wird hinter dem angezeigten Pfad ein neuer Name eingegeben, so wird ein neues Verzeichnis angelegt. Sollen mehrere Benutzer die Daten gemeinsam nutzen, empfiehlt sich ein Verzeichnis unterhalb der gemeinsamen Dokumente aller Benutzer.\r\n\r\nSystemvorschlag:", "Select a writable folder as root or project folder for archives, projects and vuz data. Typing a new name behind the shown path creates a new folder. If several users are to share the data, a folder below the documents of all users is recommended.\r\n\r\nSuggestion: "}, // 31
    {729, "Projekt- bzw. Rootverzeichnis w\xE4hlen ...", "Select project- or rootdirectory ..."}, // 32
    {730, "\xDC" "bernehmen ...", "accept ..."}, // 33
    {6243, "Das Kalibrierkurvenset ist voll; die Kurve wurde nicht hinzugef\xFCgt. Anzahl Kurven h\xF6" "chstens: ", "The calibration set is full; the curve was not added. Number of curves at most: "}, // 34
    {6244, "Das Kalibrierkurvenset passt nicht in das Ger\xE4t und wird weder in das Ger\xE4t noch in eine Datei geschrieben: ", "The calibration set does not fit into the device and is written neither into the device nor into a file: "}, // 35
    {6245, "mehr Kurven, als der Parameterblock des Ger\xE4ts fasst; Anzahl Kurven h\xF6" "chstens: ", "more curves than the parameter block of the device holds; number of curves at most: "}, // 36
    {6246, "das Speicherabbild der Kurven reicht \xFC" "ber den Speicher des Ger\xE4ts oder in seinen Parameterblock; Bytes: ", "the memory image of the curves reaches beyond the memory of the device or into its parameter block; bytes: "}, // 37
    {6247, "Name oder Einheit einer Kurve ist l\xE4nger als 31 Zeichen: ", "name or unit of a curve is longer than 31 characters: "}, // 38
    {6248, "zu lang, h\xF6" "chstens Zeichen: ", "too long, characters at most: "}, // 39
    {6249, "Die Parameterdatei ist schon vorhanden und wird ersetzt; ihre Werte gehen verloren: ", "The parameter file already exists and will be replaced; its values get lost: "}, // 40
    {6250, "Die Parameterdatei (.mkp) ist leer: ", "The parameter file (.mkp) is empty: "}, // 41
    {6251, "Die Parameterdatei (.mkp) konnte nicht gelesen werden: ", "The parameter file (.mkp) could not be read: "}, // 42
    {6252, "Die Parameterdatei (.mkp) konnte nicht umgesetzt werden; ihre erste Zeile ist keine g\xFCltige Ger\xE4tekennung: ", "The parameter file (.mkp) could not be converted; its first line is no valid device identification: "}, // 43
    {741, "Das gew\xFCnschte Hilfedatei konnte nicht automatisch ge\xF6" "ffnet werden . Versuchen Sie \xFC" "ber manuellen Aufruf der nachfogenden Datei im Dateiexplorer diese zu \xF6" "ffnen: ", "the wished help file couldt not be opened. Please open the following file calling it in the windows file explorer: "}, // 44
    {742, "Desktopverkn\xFCpfung", "desktop link "}, // 45
    {743, "Wollen Sie eine Verkn\xFCpfung auf dem Desktop erstellen?", "Do you want to generate a link to the program on desktop?"}, // 46
    {744, "Verkn\xFCpfung erstellen", "generate link"}, // 47
    {745, "Abbrechen", "cancel"}, // 48
    {746, "Quendra-Projektdatei", "Quendra-project-file"}, // 49
    {747, "qel-Dateiverkn\xFCpfung anlegen", "create qel-file link"}, // 50
    {748, "Soll eine automatische Verkn\xFCpfung f\xFCr Projektdateien (.qel) angelegt werden, so dass beim \xD6" "ffnen einer Projektdatei das Programm startet?", "Shall an automatic link for project files (.qel) be created, so that opening a project file starts the program?"}, // 51
    {749, "Verkn\xFCpfung anlegen", "create link"}, // 52
    {750, "Um Projektdateien mit dem Programm zu verkn\xFCpfen, muss das Programm mit Administratorrechten gestartet werden.", "To link project files with the program, the program has to be started with administrator rights."}, // 53
    {751, "Die Verkn\xFCpfung der Projektdateien (.qel) verweist auf ein anderes Programm oder ist unvollst\xE4ndig. Soll sie erneuert werden?", "The link of project files (.qel) points to another program or is incomplete. Shall it be renewed?"}, // 54
    {752, "Aktualisieren", "reinitialize"}, // 55
    {753, "Wollen Sie jetzt nur die Dateiverkn\xFCpfung f\xFCr Projektdateien anlegen oder mit der Installation fortfahren? Die Installation bietet die Dateiverkn\xFCpfung ebenfalls an.", "Do you want to create only the file link for project files now or continue with the installation? The installation offers the file link as well."}, // 56
    {754, "Weiter", "continue"}, // 57
    {755, "qel-Dateiverkn\xFCpfung", "qel-file-link"}, // 58
    {6256, "Die Datei wurde seit dem letzten Lesen oder Schreiben von einem anderen Programm ge\xE4ndert; wird sie \xFC" "berschrieben, gehen dessen \xC4nderungen verloren. Trotzdem \xFC" "berschreiben?", "The file was changed by another program since it was last read or written; if it is overwritten, its changes get lost. Overwrite anyway?"}, // 59
    {6241, "Nicht alle Kalibrierkurven des Ger\xE4ts konnten gelesen werden; das Kalibrierkurvenset ist unvollst\xE4ndig und wird nicht in das Ger\xE4t geschrieben. Bitte neu lesen. Nicht gelesene Kurven:", "Not all calibration curves of the device could be read; the calibration set is incomplete and is not written into the device. Please read again. Curves not read:"}, // 60
    {6242, "Das Kalibrierkurvenset wurde nicht vollst\xE4ndig gelesen und wird nicht in das Ger\xE4t geschrieben; bitte neu lesen.", "The calibration set was not read completely and is not written into the device; please read again."}, // 61
    {0, "", ""}, // 62
    {760, "Nur die vollst\xE4ndig gelesenen Datens\xE4tze \xFC" "bernehmen? Die bisher geladenen Daten gehen dabei verloren.", "Take over only the data sets read completely? The previously loaded data will be lost."}, // 63
    {761, "Anzahl Wobbelungen je Probe", "sweep-count per sample"}, // 64
    {762, "W\xE4hlen Sie aus wieviele Wobbelmessungen zum bewerten einer Probe herangezogen werden sollen.", "Choose the amount of sweep-measurements used to evaluate a sample."}, // 65
    {763, "1 Wobbelung (direkt)#1#2 Wobbelungen#2#3 Wobbelungen#3#4 Wobbelungen#4#5 Wobbelungen#5#6 Wobbelungen#6#8 Wobbelungen#8#10 Wobbelungen#10#12 Wobbelungen#12#16 Wobbelungen #16#20 Wobbelungen#20", "1 sweep (direct)#1#2 sweeps#2#3 sweeps#3#4 sweeps#4#5 sweeps#5#6 sweeps#6#8 sweeps#8#10 sweeps#10#12 sweeps#12#16 sweeps#16#20 sweeps#20"}, // 66
    {800, "Schwellwerte und Farben", "threshold value and colors"}, // 67
    {801, "Schwellwerte und Farben", "threshold value and colors"}, // 68
    {802, "Farbprofilpool", "color profile pool"}, // 69
    {803, " im Bereich ... ", "Range ..."}, // 70
    {804, " Schwellwertverteilung ", "threshold value distribution"}, // 71
    {805, "Farb- und Schwellwert...", "color value and threshold value "}, // 72
    {806, "erg\xE4nzen", "add"}, // 73
    {807, "l\xF6schen", "delete"}, // 74
    {808, "Zwischenwerte", "intermed.values"}, // 75
    {809, "Farbverlauf", "color gradient"}, // 76
    {810, "Autoskalieren", "autoscale"}, // 77
    {811, "folgender Vorgaben", "of following values"}, // 78
    {812, "von", "from"}, // 79
    {813, "bis", "to"}, // 80
    {814, "Detailbereich:", "detail range:"}, // 81
    {815, "Detailzentum:", "detail centre:"}, // 82
    {816, "gleichverteilt", "uniform distribution"}, // 83
    {817, "dichter bei gr. Werten", "denser at big values"}, // 84
    {818, "dicht bei kl. Werten", "denser at small values"}, // 85
    {819, "Speichern", "Save"}, // 86
    {820, "L\xF6schen", "Delete"}, // 87
    {821, "Abbrechen", "Cancel"}, // 88
    {822, "temp. Probieren", "temporary trial"}, // 89
    {823, "Alle vorgenommenen \xC4nderungen am bisherigen Farbprofil gehen durch das \xF6" "ffnen eines Neuen Verloren. Soll der Vorgang trotzdem fortgesetzt werden?", "All changes on current color profile will be lost! Continue?"}, // 90
    {824, "Neuen Wert in Farbprofil einf\xFCgen", "Insert new value for color profile"}, // 91
    {825, "neuer Wert:", "new value:"}, // 92
    {826, " ist kein g\xFCltiger Flie\xDFkommawert", " is no valid floating point value"}, // 93
    {826, "Der Name darf kein '=' enthalten!", "The name must not contain the '=' character!"}, // 94
    {827, "Fehler ", "Error"}, // 95
    {828, "neues Farbprofil benennen:", "name the color profile:"}, // 96
    {829, "Profilname:", "profile name:"}, // 97
    {830, "\xDC" "bernehmen", "accept"}, // 98
    {831, "temp. \xDC" "bernehmen", "temp. take over"}, // 99
    {832, " des globale Farbprofilpools", " of global colorprofile pool"}, // 100
    {833, " des aktiven Messfeldes", " of active measurement array"}, // 101
    {834, "im Pool speichern", "save in pool"}, // 102
    {835, " (tempor\xE4res \xC4ndern)", " (temporary change)"}, // 103
    {836, "Farbprofil \xFC" "bernehmen", "apply color profile"}, // 104
    {837, "Start", "start"}, // 105
    {838, "Stop", "stop"}, // 106
    {839, "animieren", "animate"}, // 107
    {840, "tempor\xE4r ->Pool", "temp. to pool"}, // 108
    {970, "Wert ung\xFCltig", "value not valid"}, // 109
    {971, "Wert zu gro\xDF; Maximum: ", "value to big; maximum: "}, // 110
    {972, "Wert zu klein; Minimum:", "value to smal: minimum: "}, // 111
    {980, "(nicht gefunden)", "(not found)"}, // 112
    {981, "(leer)", "(empty)"}, // 113
    {982, "(fehlerhaft)", "(faulty)"}, // 114
    {983, "Archiv(e)", "archive(s)"}, // 115
    {984, "Dauer:", "duration:"}, // 116
    {990, "Unterstrichen beschrifteter Knopf kann durch ENTER ausgel\xF6st werden!", "The underlined button has he same function as press ENTER button on keybord."}, // 117
    {991, "Hinweis", "hint"}, // 118
    {1001, "Ja", "Yes"}, // 119
    {1002, "Nein", "No"}, // 120
    {1003, "OK", "OK"}, // 121
    {1004, "Abbrechen", "cancel"}, // 122
    {1005, "Schlie\xDF" "en", "close"}, // 123
    {1006, "\xD6" "ffnen", "open"}, // 124
    {1007, "Warnung", "warning"}, // 125
    {1008, "Hilfe", "help"}, // 126
    {1009, "Fehler", "error"}, // 127
    {1010, "Sprache", "language"}, // 128
    {1011, "Speichern", "save"}, // 129
    {1012, "Laden", "load"}, // 130
    {1013, "L\xF6schen", "clear"}, // 131
    {1014, "Zur\xFC" "ck", "back"}, // 132
    {1015, "Weiter", "next"}, // 133
    {1016, "Fertig", "done"}, // 134
    {1020, "Projekt", "project"}, // 135
    {1021, "Messfeld", "array"}, // 136
    {1022, "Schicht", "layer"}, // 137
    {1023, "Datum", "date"}, // 138
    {1024, "Ort", "location"}, // 139
    {1025, "Firma", "company"}, // 140
    {1026, "Material", "material"}, // 141
    {1027, "Messger\xE4t", "measuring device"}, // 142
    {1028, "Bearbeiter", "editor"}, // 143
    {1030, "Verzeichnisse", "directories"}, // 144
    {1031, "Wurzelverzeichnis zur Datenablage [root]", "root directory for data storage [root]"}, // 145
    {1032, "\xC4ndern ...", "change ..."}, // 146
    {1033, "\xDC" "bernehmen ...", "accept ..."}, // 147
    {1034, "Weiter", "continue"}, // 148
    {1035, "Exportverzeichnis", "export directory"}, // 149
    {1036, "nachladbare Sprachdatei : Optionen >Sprache>[andere ...]", "reloadable language file: options>language>[other...]"}, // 150
    {1037, "Programmverzeichnis", "program directory"}, // 151
    {1038, "Das gew\xE4hlte Verzeichnis ist nicht beschreibbar!", "The selected directory is not writable!"}, // 152
    {1039, "erste Wiederholung", "first repetition"}, // 153
    {1040, "letzte Wiederholung", "last repetition"}, // 154
    {1041, "Block aus", "block of"}, // 155
    {1042, " Zeilen wiederholt", " lines repeated"}, // 156
    {1043, "Service-Modus wurde NICHT eingenommen: der Zugangscode f\xFCr den Service-Modus fehlt in den Einstellungen oder ist falsch (Passwort falsch?); nichts wurde geschrieben.", "Service mode was NOT entered: the access code for the service mode is missing in the settings or wrong (wrong password?); nothing was written."}, // 157
    {6261, "Diese Farbprofile der Einstellungen konnten nicht gelesen werden; sie bleiben unver\xE4ndert gespeichert, werden aber nicht angeboten:", "These colour profiles of the settings could not be read; they stay stored unchanged but are not offered:"}, // 158
    {1045, "Pr\xFC" "fen", "check"}, // 159
    {1046, "Eingaben waren fehlerhaft!", "Inputs were faulty!"}, // 160
    {1047, "Eingaben waren in Ordnung!", "Inputs were okay!"}, // 161
    {1048, "Messfeld ausw\xE4hlen", "select measurement array"}, // 162
    {1049, "W\xE4hlen Sie ein Messfeld aus:", "Choose a measurement array:"}, // 163
    {1050, "Es ist kein Messfeld ausgew\xE4hlt!", "No measurement array is selected!"}, // 164
    {1051, "Projektdatei", "project file"}, // 165
    {1052, "Datenschicht", "data layer"}, // 166
    {1053, "Die Daten wurden in die Ger\xE4tedatenansicht geladen.", "The data was loaded into the device data view."}, // 167
    {1201, "Verzeichnis konnte nicht beschrieben werden !  Bitte w\xE4hlen Sie ein anderes!", "No write acces to the selected directory! Please choose an other one!"}, // 168
    {1202, "Das Verzeichnis existiert nicht!", "The directory does not exist!"}, // 169
    {1203, "Der Lauf wurde angehalten, weil diese Datei nicht gespeichert werden konnte:", "The run was stopped because this file could not be saved:"}, // 170
    {1204, "Die Sprachdatei konnte nicht gelesen werden:", "The language file could not be read:"}, // 171
    {1205, "Gespeichert wurden die Messungen:", "Measurements saved:"}, // 172
    {1206, "Unver\xE4ndert blieben die Messungen:", "Measurements left unchanged:"}, // 173
    {1207, "Eine gemeinsame Farbskala haben die Messungen:", "Measurements sharing one colour scale:"}, // 174
    {1208, "W\xE4hle das gew\xFCnschte Sprachfile ...", "Choose the language file..."}, // 175
    {1209, "Um eine andere Sprache zu benutzen k\xF6nnen Sie nachfolgend eine spezielle Sprachdatei w\xE4hlen. Eine \xDC" "bersicht der lieferbaren Sprachfiles erhalten Sie beim Hersteller des Programms.", "To use another language choose afterwards a special language file. To get a list of supported languages please contact the program manufacturer."}, // 176
    {1210, "Wenn Sie jetzt 'Weiter' dr\xFC" "cken gehen alle von ihnen gemachten \xC4nderungen verloren!", "If you press 'Continue' all changes will be lost!"}, // 177
    {1211, "Der COM-Port ist nicht verbunden!", "The COM port is not connected!"}, // 178
    {1212, "Kommunikation auf niedrigster Ebene aufgezeichnen", "Monitor low level comunication"}, // 179
    {1213, "Das Verbinden mit dem COM Port schlug fehl. Eventuell wird dieser schon von einem anderen Programm benutzt oder ist nicht vorhanden.", "The connection to the choosen COM port was refused. Perhapsan other program uses this port or the port not exists."}, // 180
    {1214, "Die rot gef\xE4rbten Werte k\xF6nnen nicht korrekt interpretiert werden!", "The red colored values are nor interpretable!"}, // 181
    {1215, "Erster Wert mu\xDF kleiner oder gleich letztem sein!", "First value has to be smaller or equal to the last one!"}, // 182
    {1216, "Subkomponenten m\xFCssen einen hex-ID-Wert >= 0x10 aufweisen!", "Subcomponents must have an hex-value ID bigger or equal than 0x10"}, // 183
    {1217, "Wenigstens ein Kanal mu\xDF ausgew\xE4hlt sein!", "minimal one channel has to be selected!"}, // 184
    {1218, "Die h\xF6" "chste ID f\xFCr ein Kelmo Control darf maximal 0x0E sein!", "The maximum ID for a KelmoControl is 0x0E!"}, // 185
    {1219, "Die h\xF6" "chste ID f\xFCr ein SubSensor darf maximal 0xEE sein!", "The maximum ID for a Subsensor is 0xEE!"}, // 186
    {6262, "Diese Dateien von Reportelementen konnten nicht gelesen werden; die Elemente bleiben leer:", "These files of report elements could not be read; the elements stay empty:"}, // 187
    {1221, "W\xE4hrend der Initialisierung traten Fehler auf. Monitor konnte nicht gestartet werden.", "Errors occured during initialization. Monitor could not be started."}, // 188
    {1222, "Der H\xF6" "chstwert f\xFCr diesen Eintrag ist", "The maximum value for this entry is"}, // 189
    {1223, "F\xFCr diese Monitoreinstellungen ist bislang noch kein Aufzeichnungsmodus implementiert!", "For the current monitor settings no monitoring methode is implemented yet!"}, // 190
    {1224, "Die Texteingabe darf kein '|' enthalten!", "Text inputs must not have a '|' character!"}, // 191
    {1225, "Der mit [???] markierte Wert der rot gef\xE4rbten Werte ist nicht g\xFCltig!", "The with [???] marked value of the red colored is not valid!"}, // 192
    {1226, "Das Protokoll wurde gespeichert. Ein sp\xE4teres Speichern mit gleichem Dateipr\xE4" "fix und gleicher Zeilenzahl \xFC" "berschreibt diese Datei!", "The vuz was saved. A later save with the same file prefix and line count overwrites this file!"}, // 193
    {1227, "Die Generierung eines Verzeichnisses zur Archivfileablage misslang!", "Could not create folder for saving archive files."}, // 194
    {1228, "Es ist nicht gen\xFCgend Speicherplatz f\xFCr die Archievfiles verf\xFCgbar!", "Not enough memory for archive files available!"}, // 195
    {1229, "Aufzeichnungen werden abgebrochen :", "Recording will be finshed:"}, // 196
    {1230, "Aufzeichnungen wurden begonnen :", "Recording was started:"}, // 197
    {1231, "Aufzeichnung wurde unterbrochen:", "Recording was interrupted:"}, // 198
    {1232, "Aufzeichnung wurde fortgesetzt:", "Recording was resumed:"}, // 199
    {1233, "Aufzeichnungsmodus wurde verlassen!", "Recording mode stopped!"}, // 200
    {5594, "Diesen Drucker gibt es nicht mehr: der Druckserver kennt seine Warteschlange nicht.", "This printer no longer exists: the print server does not know its queue."}, // 201
    {5595, "Der Druckserver antwortet nicht:", "The print server does not answer:"}, // 202
    {5596, "Der Report wurde an den Drucker gesendet, aber dessen Warteschlange ist angehalten: die Seiten warten dort, bis sie wieder freigegeben wird.", "The report was sent to the printer, but its queue is stopped: the pages wait there until it is resumed."}, // 203
    {5597, "Der Report wurde gespeichert, aber von seinem fr\xFC" "heren Stand konnte nicht alles entfernt werden. Zur\xFC" "ck blieb:", "The report was saved, but not everything of its former state could be removed. Left behind:"}, // 204
    {1238, "Programmversion:", "program version:"}, // 205
    {5598, "Der Report wurde nicht gespeichert: ein anderer Benutzer oder ein anderes Programm hat sein Verzeichnis, seit er ge\xF6" "ffnet oder gespeichert wurde, umbenannt, und zwar in den Namen, den Sie ihm geben wollten; der Name geh\xF6rt jetzt diesem Verzeichnis. Schlie\xDF" "en Sie den Report ohne zu speichern und \xF6" "ffnen Sie ihn unter diesem Namen:", "The report was not saved: since it was opened or saved, another user or program renamed its folder, to the very name you wanted to give it; the name belongs to that folder now. Close the report without saving and open it under that name:"}, // 206
    {1277, "Die Sperre, die KelmoTools auf ein laufendes Programm je Benutzer beschr\xE4nkt, konnte nicht angelegt werden; KelmoTools l\xE4uft ohne sie, und ein weiterer Start \xF6" "ffnet ein zweites Programm mit denselben Einstellungen. Nicht angelegt werden konnte:", "The lock that keeps KelmoTools to one running program per user could not be made; KelmoTools runs without it, and another start opens a second program with the same settings. What could not be made:"}, // 207
    {1241, "Datei mit dem folgenden Namen ist an der angegebenen Stelle nicht auffindbar :", "File with the following name is not accessible at the given location:"}, // 208
    {1278, "KelmoTools l\xE4uft bereits und hat diesen Start \xFC" "bernommen. Die folgende Einstellung dieses Starts gilt dort nicht, denn KelmoTools liest sie nur beim Start; damit sie gilt, beenden Sie KelmoTools und starten Sie es mit ihr erneut:", "KelmoTools is already running and has taken over this start. The following setting of this start does not apply there, since KelmoTools reads it only when it starts; to apply it, end KelmoTools and start it again with it:"}, // 209
    {1243, "Die gew\xE4hle Sprachresourcen weist Fehler auf ! Die Standardsprache wurde eingestellt.", "The choosen language resources cause errors.The default language is choosen now."}, // 210
    {1244, "Messwerte werden zu Demonstrationszwecken simuliert! Eingestellter Messmodus ist ung\xFCltig! Schalten Sie die Kommunikationsaufzeichnng aus!", "Measurements are a result of simulation for demonstration purpose! Selected measurement mode is not valid! Please switch off communication mode."}, // 211
    {1245, "Es ist kein Archiv ausgew\xE4hlt!", "No archive is selected!"}, // 212
    {1246, "Es wurde kein g\xFCltiges Archiv bzw. keine g\xFCltige Datei gew\xE4hlt!", "No valid archive/file was choosen!"}, // 213
    {1247, "F\xFCr diese Art von Archiven sind keine Analysefunktionen implementiert.", "Analysing functions for this kind of archives are not implemented."}, // 214
    {1248, "Geben Sie an wieviel Messungen, beginnend mit der aktuellsten, im Diagram maximal dargestellt werden sollen.", "Please enter the number of how much measurements, starting with the newest, should be displayed in the diagram."}, // 215
    {1249, "Der Wert mu\xDF zwischen 10 und 10000 liegen! ", "The value has to be in the range from 10 to 10000 ! "}, // 216
    {1250, "Es sind weniger Werte ausgew\xE4hlt als die betrachtete Periode lang ist.", "There are less values marked than used in the displayed period."}, // 217
    {1251, "Messfeld enth\xE4lt zu wenige Werte f\xFCr eine Analyse.", "Measurement array does not contain enough values for analyzing. "}, // 218
    {1252, "Der Archivort ist nicht g\xFCltig oder das Archiv besteht aus ung\xFCltigen oder keinen Daten.", "The archive location is not valid or the archiv consist of unvalid or none data."}, // 219
    {1253, "Verzeichnis w\xE4hlen ...", "select folder ..."}, // 220
    {6257, "Nichts gesendet: Der Parametersatz geh\xF6rt zu ", "Nothing sent: the parameter set belongs to "}, // 221
    {6258, ", am Port antwortet jetzt: ", ", the port now reaches: "}, // 222
    {1256, "Der derzeitigeWurzelverzeichnis  (in Allgemeine Einstellungen) ist nicht g\xFCltig!", "The root directory (in general options) is not valid!"}, // 223
    {6259, "kein Ger\xE4t", "no device"}, // 224
    {6260, "Die Parameterdatei (.mkp) enth\xE4lt Werte, die f\xFCr ihren Parameter nicht g\xFCltig sind; statt ihrer gilt der Vorgabewert (Zeile: Schl\xFCssel=Wert):", "The parameter file (.mkp) holds values that are not valid for their parameters; the defaults apply instead (line: key=value):"}, // 225
    {1276, "KelmoTools l\xE4uft bereits, antwortet aber nicht. Bitte beenden Sie das laufende Programm oder warten Sie, bis es wieder reagiert, und starten Sie dann erneut.", "KelmoTools is already running but does not answer. Please end the running program or wait until it responds again, then start once more."}, // 226
    {1260, "Die Korrektur wird ohne weitere Nachfrage in jede Messung des gew\xE4hlten Bereichs (ohne Bereich: des ganzen Archivs) geschrieben und dort gespeichert.", "The correction is written without further question into every measurement of the chosen range (without a range: of the whole archive) and saved there."}, // 227
    {1261, "Der Archivverweis konnte nicht angelegt werden!", "The link to the archive could not be created!"}, // 228
    {1262, "Das analysierte Messfeld ist nicht mehr in seiner Datei, die ein anderes Programm ge\xE4ndert hat; die Analyse wurde geschlossen. \xD6" "ffnen Sie das Messfeld erneut, um mit dem zu arbeiten, was die Datei jetzt enth\xE4lt:", "The analysed field is no longer in its file, which another program changed; the analysis was closed. Open the field again to work with what the file holds now:"}, // 229
    {1263, "Der Text darf kein '|'-Zeichen enthalten!", "The text must not contain the '|'-character!"}, // 230
    {1264, "Die Messmethoden der benutzten Sensoren stimmen nicht \xFC" "berein.", "The measurement methods of the used sensors are not equal."}, // 231
    {6209, "Das Ger\xE4t hat den Service-Modus verweigert; nichts wurde geschrieben.", "The device refused the service mode; nothing was written."}, // 232
    {6210, "Die Parameterdatei (.mkp) konnte nicht gel\xF6scht werden: ", "The parameter file (.mkp) could not be deleted: "}, // 233
    {6211, "Das Kalibrierkurvenset wurde nicht vollst\xE4ndig geschrieben; alle \xC4nderungen bleiben zum erneuten Schreiben erhalten.", "The calibration set was not written completely; all changes are kept to be written again."}, // 234
    {6212, "Die Datei konnte nicht gespeichert werden: ", "The file could not be saved: "}, // 235
    {6213, "Das Ger\xE4t meldet keine Parameter, die hier gezeigt werden k\xF6nnen (kein Parameterblock oder kein passender Katalogeintrag).", "The device reports no parameters that can be shown here (no parameter block or no matching catalogue entry)."}, // 236
    {1270, "KelmoTools", "KelmoTools"}, // 237
    {1271, "Die auf der Kommandozeile angegebene Datei konnte nicht ge\xF6" "ffnet werden:", "The file given on the command line could not be opened:"}, // 238
    {1272, "Keine Antwort von der Gegenstelle! Ist der richtige COM Port gew\xE4hlt und das Ger\xE4t angeschlossen und eingeschaltet?", "No reaction on line. Is the device connectet to the right port an switched on?"}, // 239
    {1273, "Die Antworten der Gegenstelle sind fehlerhaft! Bitte pr\xFC" "fen Sie Baudrate, Kabel und Ger\xE4t.", "The answers of the device are faulty! Please check baud rate, cable and device."}, // 240
    {2922, "Ein Wert des Messvektors ist keine Zahl (Punkt %d, Tiefenstufe %d). Als \"kein Wert\" \xFC" "bernehmen und weiterlesen? (Nein: dieses Messfeld nicht lesen)", "A value of the measurement vector is not a number (point %d, depth step %d). Take it as \"no value\" and read on? (No: do not read this measurement array)"}, // 241
    {1275, "unbenannt", "unnamed"}, // 242
    {1400, "Optionen", "Options"}, // 243
    {1403, "Info", "Info"}, // 244
    {1404, "Hilfethemen zu ...", "Help topics to ..."}, // 245
    {1405, "Allgemeinem", "general infos"}, // 246
    {1406, "\xDC" "bersicht ...", "overview ..."}, // 247
    {1411, "[andere...]", "[other...]"}, // 248
    {1412, "Allgemeine Einstellungen", "General options"}, // 249
    {1420, "Projekt", "Project"}, // 250
    {1421, "Beenden", "Exit"}, // 251
    {1422, "Archiv", "Archive"}, // 252
    {1423, "Datenimport", "Data import"}, // 253
    {1424, "Ansicht", "View"}, // 254
    {1425, "Messfeld", "Measurement array"}, // 255
    {1430, "Aufzeichnen", "Monitoring"}, // 256
    {1431, "Analysieren", "Analysing"}, // 257
    {1432, "Drucken/Report", "Printing/report"}, // 258
    {1433, "Analysieren", "analysing"}, // 259
    {1434, "Projekte", "projects"}, // 260
    {1435, "Aufzeichnen", "monitoring"}, // 261
    {1436, "Drucken/Report", "printing/report"}, // 262
    {1437, "Ger\xE4teeinstellungen", "device settings"}, // 263
    {1438, "Datenimport", "data import"}, // 264
    {1439, "Was wollen Sie tun?", "What do you want to do?"}, // 265
    {1440, "Modus beenden", "stop mode"}, // 266
    {1441, "Hauptmen\xFC", "main menu"}, // 267
    {1442, "Analysemodus beenden", "Stop analyse mode"}, // 268
    {1443, "Ger\xE4tedatenmodus beenden", "Stop device data mode"}, // 269
    {1444, "Aufzeichnungsmodus beenden", "Stop recording mode"}, // 270
    {1445, "Reportmodus beenden", "Stop report mode"}, // 271
    {1446, "W\xE4hlen Sie einen Modus: Datenimport von Messger\xE4ten, Aufzeichnen mit angeschlossenen Sensoren, Analysieren von Archiven und Projekten, Drucken von Reports oder Einstellen von Ger\xE4ten.", "Choose a mode: data import from measuring devices, monitoring with connected sensors, analysing archives and projects, printing reports or setting up devices."}, // 272
    {1447, "Analysieren: Laden Sie ein Archiv oder ein Messfeld eines Projekts und werten Sie es mit den Analysemethoden aus.", "Analysing: load an archive or a measurement array of a project and evaluate it with the analysing methods."}, // 273
    {1448, "Drucken/Report: Stellen Sie Reportseiten aus Diagrammen, Plots, Tabellen, Bildern und Texten zusammen und drucken Sie sie.", "Printing/report: compose report pages of diagrams, plots, tables, pictures and texts and print them."}, // 274
    {1449, "Aufzeichnen: Verbinden Sie die Sensoren, stellen Sie die Monitoroptionen ein und starten Sie die Aufzeichnung.", "Monitoring: connect the sensors, set the monitor options and start the recording."}, // 275
    {2923, "Messfeld lesen", "reading measurement array"}, // 276
    {1451, "Serieller Port", "ComPort"}, // 277
    {1452, "Baudrate", "Baudrate"}, // 278
    {1453, "Modus", "Mode"}, // 279
    {1454, "Protokoll", "Protocol"}, // 280
    {1455, "Mindestdauer", "minimum duration"}, // 281
    {1456, "Kalibrierkurvenpool", "calibration curve pool"}, // 282
    {1457, "Handshake", "handshake"}, // 283
    {1458, "Pause ohne Antwort", "pause without answer"}, // 284
    {1459, "Verweis entfernen", "unlink"}, // 285
    {1460, "... aus Datei", "... from file"}, // 286
    {1461, "... aus Sensor", "... from sensor"}, // 287
    {1462, "Kalibrierkurve laden ...", "load calibration curve ..."}, // 288
    {1463, "mit ID (hex)", "with ID (hex)"}, // 289
    {1464, "Kalibrierkurve entfernen", "remove calibration curve"}, // 290
    {1465, "Die Kalibrierkurve konnte nicht gelesen werden!", "The calibration curve could not be read!"}, // 291
    {1466, "Sensor-ID (hex) ung\xFCltig!", "sensor ID (hex) not valid!"}, // 292
    {1467, "Projekt ist leer!", "Project is empty!"}, // 293
    {1468, "W\xE4hlen Sie ein Messfeld bzw., wenn vorhanden, einen spezielle Schicht aus!", "Choose a measurement array or, if available, a special layer!"}, // 294
    {1469, "Ger\xE4teeinstellungen: Lesen Sie Identifikation, Parameter und Kalibrierkurven eines Ger\xE4tes oder einer Parameterdatei, bearbeiten Sie sie und schreiben Sie sie zur\xFC" "ck.", "Device settings: read identification, parameters and calibration curves of a device or a parameter file, edit them and write them back."}, // 295
    {1500, "Steuerung", "control panel"}, // 296
    {1501, "Monitor", "Monitor"}, // 297
    {1502, "Offline Analyse", "Offline analyze"}, // 298
    {1503, "Datenerfassung", "Data capture"}, // 299
    {1504, "Monitoroptionen", "Monitor options"}, // 300
    {1505, "Datenablage", "Data storage"}, // 301
    {1506, "Verbindung herstellen ...", "connect ..."}, // 302
    {1507, "Verbindung trennen ...", "disconnect ..."}, // 303
    {1508, "Monitor starten ...", "start monitoring ..."}, // 304
    {1509, "Sensor-IDs oder KelmoControl-ID", "sensor IDs or KelmoControl-ID"}, // 305
    {1510, "Monitor beenden ...", "stop monitoring ..."}, // 306
    {1511, "Status", "status"}, // 307
    {1512, "Monitor initialisieren", "initializing"}, // 308
    {1513, "Monitor l\xE4uft", "is running"}, // 309
    {1514, "Monitor pausiert", "pausing"}, // 310
    {1515, "Monitor angehalten", "stopped"}, // 311
    {1516, "Monitor unterbrechen ...", "interrupt monitoring ..."}, // 312
    {1517, "Messtrigger / Ausleseart", "measurement trigger / typ of reading"}, // 313
    {1518, "Messperiode [10ms]:", "measurement period [10ms]:"}, // 314
    {1519, "Anzahl Kan\xE4le:", "channel count:"}, // 315
    {1520, "Auslastung [%]:", "load:"}, // 316
    {1521, "Zyklusdauer [ms]:", "cycle time:"}, // 317
    {1522, "Monitor fortf\xFChren ...", "continue monitoring ..."}, // 318
    {1523, "extern getriggert - Minimalperiode asynchron auslesen#extern getriggert - periodisch asynchron auslesen#periodisch synchron triggern und auslesen#ungetriggert - stream lesen", "extern triggered - minimalperiodic asynchronous read#extern triggered - periodic asynchron read#periodic sychron triggered and read#untriggered - stream read"}, // 319
    {1524, "Messanordnung", "measurement situation"}, // 320
    {1525, "Messmethode", "measurement method"}, // 321
    {1526, "SubSensor-IDs", "subsensor IDs"}, // 322
    {1527, "Feuchteindex [@Festfreq.]:", "Moistureindex [@fixfreq.]:"}, // 323
    {1528, "Kanal 0", "channel 0"}, // 324
    {1529, "Kanal 1", "channel 1"}, // 325
    {1530, "Kanal 2", "channel 2"}, // 326
    {1531, "akt.Kalib.Kurve anwenden", "use act.calib.curve"}, // 327
    {1532, "Ger\xE4t", "device"}, // 328
    {1533, "Messgr\xF6\xDF" "e", "measurand"}, // 329
    {1534, "Messfelddimensionen:", "measurement array dimensions:"}, // 330
    {1535, "x (Laufrichtung)", "x (running direction)"}, // 331
    {1536, "y (Querrichtung)", "y (transverse direction)"}, // 332
    {1537, "\xDC" "berlappung", "overlap"}, // 333
    {1538, "erm\xF6gliche Archivierung", "enable archiving"}, // 334
    {1539, "n\xE4" "chstes Archivfile:", "next archive file:"}, // 335
    {1540, "Aufzeichnungsort", "monitored location"}, // 336
    {1541, "Firma", "company"}, // 337
    {1542, "Ansprechpartner", "contact person"}, // 338
    {1543, "Materialbezeichnung", "material name"}, // 339
    {1544, "bis", "to"}, // 340
    {1545, "Abgleich: y=a(x/b)+c", "adjustment: y=a(x/b)+c"}, // 341
    {1546, "Wiedereintritt", "return to run"}, // 342
    {1547, "Wertebereich:", "value range:"}, // 343
    {1548, "Archivgr\xF6\xDF" "e (Rest):", "remaining archive size:"}, // 344
    {1549, "ausgeschaltet#1 Zeile#2 Zeilen#3 Zeilen#4 Zeilen#5 Zeilen#6 Zeilen#7 Zeilen#8 Zeilen#9 Zeilen#10 Zeilen", "switched off#1 line#2 lines#3 lines#4 lines#5 lines#6 lines#7 lines#8 lines#9 lines#10 lines"}, // 345
    {1550, "Dateipr\xE4" "fix:", "file prefix:"}, // 346
    {1551, "Wiederholungen zusammenfassen:", "collapse repetitions:"}, // 347
    {1552, "max. Zeilen:", "max. lines:"}, // 348
    {1553, "Werte einblenden", "show values"}, // 349
    {1554, "2D-Orientierung (nur  f\xFCr Monitor):", "2D orientation (for Monitor only):"}, // 350
    {1556, "links oben", "upper left"}, // 351
    {1557, "links unten", "lower left"}, // 352
    {1558, "rechts oben", "upper right"}, // 353
    {1559, "rechts unten", "lower right"}, // 354
    {1560, "transmitiv", "transmission"}, // 355
    {1561, "keine#2D-Plot (1 Schicht)#Diagramm(e)#Tabelle#2D-Plot (2 Schicht)#2D-Plot (3 Schicht)", "no#2D-plot (1 layer)#diagram(s)#table#2D-plot (2 layer)#2D-plot (3 layer)"}, // 356
    {1562, "Messfeld", "measurement array"}, // 357
    {1563, "externer Messdatensatz", "external measurement dataset"}, // 358
    {1564, "F\xFCr diese Visualisierungsform mu\xDF das angeschlossene Ger\xE4t Messdatens\xE4tze liefern k\xF6nnen. Die gelieferte Messgr\xF6\xDF" "e ist:", "For this monitor visualisation the connected device has to support measurement datasets. The supported value is:"}, // 359
    {1565, "Pause/Speichern/L\xF6schen", "pause/save/clear"}, // 360
    {1566, "3D-Orientierung (nur f\xFCr Monitor):", "3D orientation (for Monitor only):"}, // 361
    {1567, "Grundfl\xE4" "chenausrichtung:", "base area orientation:"}, // 362
    {1568, "unten waagerecht", "bottom horizontal"}, // 363
    {1569, "oben waagerecht", "top horizontal"}, // 364
    {1570, "mitte senkrecht", "middle vertical"}, // 365
    {1571, "L\xF6schen", "clear"}, // 366
    {1572, "autom.Kalibieren", "autom. calibration"}, // 367
    {1573, "Es sind zu wenig Messwerte im Puffer um den Abgleich vorzunehmen!", "the minimum count of measurement values is not reached to process the tuning."}, // 368
    {1574, "Abgleich Einzelsensor", "tuning of single sensor"}, // 369
    {1575, "Abgleichwert:", "tuning value:"}, // 370
    {1576, "Nr.", "no."}, // 371
    {1577, "Name", "name"}, // 372
    {1578, "Wert", "value"}, // 373
    {1579, "min.", "min."}, // 374
    {1580, "max.", "max."}, // 375
    {1581, "\xE4nderbar", "changeable"}, // 376
    {1582, "x-Raster [mm]", "x-grid [mm]"}, // 377
    {1583, "(in Optionen->Monitor)", "(in options->monitor)"}, // 378
    {1584, "Messperiode [10ms]", "measurement period [10ms]"}, // 379
    {1585, "(\xFC" "ber Materialgeschwindigkeit)", "(over material velocity)"}, // 380
    {1586, "Materialgeschwindigkeit [m/min]", "material velocity [m/min]"}, // 381
    {1587, "Raster einblenden", "show grid"}, // 382
    {1588, "Farbprofil einblenden", "show color profile"}, // 383
    {1589, "Lineale einblenden", "show scale"}, // 384
    {1590, "Einzeldateiablage", "single file recording"}, // 385
    {1600, "Visualisierung", "visualization"}, // 386
    {1601, "Diagramm", "diagram"}, // 387
    {1602, "2D - Plot", "2D - plot"}, // 388
    {1603, "Text Memo", "text memo"}, // 389
    {1604, "keine#Hauptdiagram#Einzeldiagram#Hauptdiagram & Einzelwert#Einzelwert", "none#main chart#single chart#mainchart & single value#single value"}, // 390
    {1605, "Messgr\xF6\xDF" "enname:", "measurand name:"}, // 391
    {1606, "Messgr\xF6\xDF" "e:", "measurand:"}, // 392
    {1607, "Einheit:", "unit:"}, // 393
    {1608, "stat. Periode:", "stat.period:"}, // 394
    {1609, "Mittelwert:", "average:"}, // 395
    {1610, "Ansicht:", "view:"}, // 396
    {1611, "Anzeige", "display"}, // 397
    {1612, "Report", "report"}, // 398
    {1613, "Druckeransicht", "printer view"}, // 399
    {1614, "Tabelle", "table"}, // 400
    {1615, "3D - Plot", "3D - plot"}, // 401
    {1616, "untere Wertebereichsgrenze", "lower value range boundary"}, // 402
    {1617, "Geben Sie die untere Wertebereichsgrenze f\xFCr die Darstellung des Hauptdigramms ein. Wird nichts eingegeben wird die Autoskalierung aktiviert.", "Please enter the lower value range boundary for the main diagram. To activate the autoscale mode clear the value."}, // 403
    {1618, "obere Wertebereichsgrenze", "upper value range boundary"}, // 404
    {1619, "Geben Sie die obere Wertebereichsgrenze f\xFCr die Darstellung des Hauptdigramms ein. Wird nichts eingegeben wird die Autoskalierung aktiviert.", "Please enter the upper value range boundary for the main diagram. To activate the autoscale mode clear the value."}, // 405
    {1620, "untere Markierungsbereichsgrenze", "lower marker range boundary"}, // 406
    {1621, "Geben Sie die untere Markierungsbereichsgrenze ein. Um den Markierungsbereich zu deaktivieren l\xF6schen Sie den Wert.", "Please enter the lower marker range boundary for the main diagram. To deactivate the marker range clear the value."}, // 407
    {1622, "obere Markierungsbereichsgrenze", "upper marker range boundary"}, // 408
    {1623, "Geben Sie die obere Markierungsbereichsgrenze ein. Um den Markierungsbereich zu deaktivieren l\xF6schen Sie den Wert.", "Please enter the upper marker range boundary for the main diagram. To deactivate the marker range clear the value."}, // 409
    {1624, "Alarm ausl\xF6sen:", "raise alarm:"}, // 410
    {1625, "nie;wenn innerhalb;wenn au\xDF" "erhalb;wenn kleiner;wenn gr\xF6\xDF" "er", "never;if in;if out;if smaller;if larger"}, // 411
    {1626, "autoskaliert", "autoscaled"}, // 412
    {1627, "deaktiviert", "deactivated"}, // 413
    {1628, "fester Zeitbereich", "fixed time range"}, // 414
    {1629, "Geben Sie den festen Zeitbereich in Stunden an der mindestens dargestellt werden soll. Geben Sie Null ein wenn Sie die Zeit autoskalieren m\xF6" "chten.", "Please enter the fixed minimum time range  (in hours) which should be ever seen in diagram. To deactivate the fixed time range set the value to zero."}, // 415
    {1630, "Zeitbereich [h]:", "time range [h]:"}, // 416
    {1631, "Diagrammeinstellungen", "diagram settings"}, // 417
    {1632, "Haupdiagrammexport && Druck", "main digram export && print"}, // 418
    {1700, "Datenauswahl", "data select"}, // 419
    {1701, "Projekt (.qel)", "project (.qel)"}, // 420
    {1702, "Archiv (.qel)", "archive(.qel)"}, // 421
    {1703, "Terminal", "terminal"}, // 422
    {1704, "+Verzeichnis", "add folder"}, // 423
    {1705, "entfernen", "remove"}, // 424
    {1706, "alle einklappen", "collapse all"}, // 425
    {1707, "hinzuf\xFCgen", "add"}, // 426
    {1708, "qel-Datei(en)/Verzeichniss(e)", "qel-file(s)/folder(s)"}, // 427
    {1709, "Datenauswahl Projekt", "data select project"}, // 428
    {1710, "Datenauswahl Archiv", "data select archive"}, // 429
    {1711, "neues Projekt", "new project"}, // 430
    {1712, "Das Messfeld ist nicht konsistent formatiert. Wollen Sie es jetzt formatieren?", "The measurement array is not formatted consistently. Do you want to format it now?"}, // 431
    {1713, "Formatierungsfehler", "formatting error"}, // 432
    {1714, "Neues_Projekt", "new_project"}, // 433
    {1715, "Der Verweis auf die selektierten Daten wurde gel\xF6scht.", "The link to the selected data was removed."}, // 434
    {1716, "Wollen Sie die selektierten Daten wirlich l\xF6schen?", "Do you really want to delete the selected data?"}, // 435
    {1717, "Daten von Datentr\xE4ger l\xF6schen ...", "delete data from disk ..."}, // 436
    {1718, "Wollen Sie auch die Daten vom Datentr\xE4ger l\xF6schen?", "Do you also want to delete the data from the disk?"}, // 437
    {1719, "Die Daten konnten nicht gel\xF6scht werden!", "The data could not be deleted!"}, // 438
    {1720, "Das letzte Messfeld kann nicht gel\xF6scht werden.", "The last measurement array cannot be deleted."}, // 439
    {1721, "Die letzte Datenschicht kann nicht gel\xF6scht werden.", "The last data layer cannot be deleted."}, // 440
    {1722, "umbenennen", "rename"}, // 441
    {1723, "neu anlegen", "create new"}, // 442
    {1724, "l\xF6schen", "delete"}, // 443
    {1725, "Das folgende Reportverzeichnis konnte nicht angelegt werden:", "The following report directory was impossible to create:"}, // 444
    {1726, "Fehler", "Error"}, // 445
    {1727, "Wollen Sie den ausgew\xE4hlten Report wirklich l\xF6schen?", "Do you really want delete the selected report?"}, // 446
    {1728, "Welche Art von Messfeld soll erstellt werden?", "Which kind of measurement array shall be created?"}, // 447
    {1729, "Geben Sie die Abmessungen des neuen Messfeldes ein:", "Enter the dimensions of the new measurement array:"}, // 448
    {1730, "Spalten(2-1000) * Zeilen(2-1000) * Schichten(1-32)", "columns(2-1000) * rows(2-1000) * layers(1-32)"}, // 449
    {1731, "Messpunkte(1-1000) * Tiefenstufen(2-100)", "points(1-1000) * depth steps(2-100)"}, // 450
    {1732, "Leeres Messfeld erstellen", "create empty measurement array"}, // 451
    {1733, "Messungen(1-1000) * Werte(3-10) * Schichten(1-32)", "measurements(1-1000) * values(3-10) * layers(1-32)"}, // 452
    {1734, "Spalten(2-1000) * Zeilen(2-1000)", "columns(2-1000) * rows(2-1000)"}, // 453
    {1735, "Projektname:", "project name:"}, // 454
    {1736, "Projekt \xF6" "ffnen ...", "open project ..."}, // 455
    {1737, "\xF6" "ffnen", "open"}, // 456
    {1738, "schlie\xDF" "en", "close"}, // 457
    {1739, "Kopieren oder Verschieben", "copy or move"}, // 458
    {1740, "Soll das ausgw\xE4hlte Messfeld in des Zielprojekt verschoben werden oder darin eine Kopie davon erstellt werden?", "Shall the selected measurement array be moved into the target project or shall a copy of it be created there?"}, // 459
    {1741, "Kopieren", "copy"}, // 460
    {1742, "Verschieben", "move"}, // 461
    {1743, "Abbrechen", "cancel"}, // 462
    {1744, "Soll die ausgew\xE4hlte Projektdatei in das Zielverzeichnis kopiert oder verschoben werden?", "Shall the selected project file be copied or moved into the target folder?"}, // 463
    {1745, "Dieses Messfeld aus der folgenden Datei ist fehlerhaft und konnte nicht verarbeitet werden:", "This measurement array from following file is faulty and could not be processed:"}, // 464
    {1746, "Das Messfeld enth\xE4lt keine Datenschichten!", "The measurement array contains no data layers!"}, // 465
    {1747, "Verzeichnis verkn\xFCpfen", "link folder"}, // 466
    {1748, "Wollen Sie ein vorhandenes Verzeichnis verkn\xFCpfen oder ein neues erstellen?", "Do you want to link an existing folder or create a new one?"}, // 467
    {1749, "neues erstellen", "create new"}, // 468
    {1750, "vorhandenes nutzen", "use existing"}, // 469
    {1751, "Name und Ort des neuen Verzeichnisses:", "name and location of the new folder:"}, // 470
    {1752, "Ort w\xE4hlen", "select location"}, // 471
    {1753, "Verzeichnis anlegen", "create folder"}, // 472
    {1754, "[Verzeichnisname]", "[folder name]"}, // 473
    {1755, "Name best\xE4tigen", "confirm name"}, // 474
    {1756, "[Verzeichnisort]", "[folder location]"}, // 475
    {1757, "Achtung: Das Zielprojekt hat das \xE4ltere Format 300. Dieses Messfeld kann darin nicht im Format 300 gespeichert werden und beh\xE4lt seine Version.", "Attention: the target project has the older format 300. This measurement array cannot be stored in format 300 and keeps its version."}, // 476
    {1800, "Archivort:", "archive location:"}, // 477
    {1801, "Archiveigenschaften:", "archive attributes:"}, // 478
    {1802, "Ort:", "location:"}, // 479
    {1803, "Eigenschaften:", "attributes:"}, // 480
    {1804, "Dateiort:", "file location:"}, // 481
    {1805, "Dateieigenschaften:", "file attributes:"}, // 482
    {1806, "Messfeld [.qel]", "measurement array [.qel]"}, // 483
    {1807, "Messvektor [.qel]", "measurement vector [.qel]"}, // 484
    {1809, "Archivzeitraum:", "archive period:"}, // 485
    {1810, "Schicht", "layer"}, // 486
    {1811, "Daten konnten nicht geladen werden! ", "Data could not been loaded! "}, // 487
    {1812, "Verweis hat kein g\xFCltiges Ziel!", "Link has no valid destination!"}, // 488
    {1813, "Name des Archivs ist nicht interpretierbar.", "name of archive is not interpretable."}, // 489
    {1814, "Unterverzeichnisstruktur ist nicht g\xFCltig!", "Subfolder structure is not valid!"}, // 490
    {1815, "Archivdateinamen sind nicht g\xFCltig!", "Archive file names are not valid!"}, // 491
    {1816, "In den Archivdateien sind keine Messdaten gespeichert.", "No measurement data is stored in the archive files."}, // 492
    {1817, "Die Daten der Archivdateien sind inkonsistent.", "Data of the archive files is inconsistent."}, // 493
    {1818, "Archiv wurde ge\xF6" "ffnet!", "Archive was opened!"}, // 494
    {1819, "... w\xE4hlen", "... choose"}, // 495
    {1820, "... Start setzen", "... set start"}, // 496
    {1821, "... Ende setzen", "... set end"}, // 497
    {1822, "... l\xF6schen", "... clear"}, // 498
    {1823, "Einzeldatei ...", "single file ..."}, // 499
    {1824, "Bereich ...", "range ..."}, // 500
    {1825, "... anwenden", "... apply"}, // 501
    {1826, "keine (Infoblatt)#Mittelwertvarianz#Histogramm (Messwerte)#Durchfeuchtungsgrad#Ortsfilter#Fehlstellenkorrektur#Analysesequenz#Objektz\xE4hler", "none (infoscreen)#average variance#histogram (measurement values)#degree of moisture#spatial filters#patch skips#analysing sequence#object counter"}, // 502
    {1827, "schlie\xDF" "en", "close"}, // 503
    {1828, "Minimalwert", "minimum"}, // 504
    {1829, "Mittelwert", "average"}, // 505
    {1830, "Maximalwert", "maximum"}, // 506
    {1831, "Diagrammlegende", "diagram legend"}, // 507
    {1832, "Messwertverteilung", "value distribution"}, // 508
    {1833, "Messwerte", "values"}, // 509
    {1834, "Methodenparameter", "method parameters"}, // 510
    {1835, "keine (Infoblatt)#gleitender Mittelwert#gleitender Median#PBA-Filter", "none (infoscreen)#floating average#floating median#PBA-filter"}, // 511
    {1836, "Periodenl\xE4nge", "period length"}, // 512
    {1837, "2#bis#1000", "2#to#1000"}, // 513
    {1838, "Anfangsmesswert", "initial measurement value"}, // 514
    {1839, "max. Messungen im Diagram", "maximum of measurements in diagram"}, // 515
    {1840, "QEL-Datei wurde ge\xF6" "ffnet!", "QEL-file was opened!"}, // 516
    {1841, "Formatierungsfehler:", "formatting error:"}, // 517
    {1842, "QEL-Datei wurde geladen!", "QEL-file was loaded!"}, // 518
    {1843, "3D-Einzelpunktmessfeld [.qel]", "3D- single point measurement array [.qel]"}, // 519
    {1844, "keine (Infoblatt)", "none (infoscreen)"}, // 520
    {1845, "Standardabweichung", "standard deviation"}, // 521
    {1846, "S\xE4ttigungsfeuchte des Materials [%]", "saturation moisture of material [%]"}, // 522
    {1847, "0,1#bis#100,0", "0,0#to#100,0"}, // 523
    {1848, "Ergebnis als Schicht speichern:", "Save result as layer:"}, // 524
    {1849, "nicht speichern", "do not save"}, // 525
    {1850, "... eines Archives", "... of archive"}, // 526
    {1851, "... eines Messfeldes in einem Projekt", "... measurement array in a project"}, // 527
    {1852, "Filter", "filter"}, // 528
    {1853, "Filtertyp:", "type of filter:"}, // 529
    {1854, "bis", "to"}, // 530
    {1855, "Ortsmatrix M0", "spatial matrix M0"}, // 531
    {1856, "Methode:", "method:"}, // 532
    {1857, "A:", "A:"}, // 533
    {1858, "B:", "B:"}, // 534
    {1859, "C:", "C:"}, // 535
    {1860, "Farbprofil...", "color profile..."}, // 536
    {1861, "in Grenzen:#autoskaliert#beibehalten", "fixed range:#autoscaled#maintain"}, // 537
    {1862, "von:", "from:"}, // 538
    {1863, "bis:", "to:"}, // 539
    {1864, "-100000#bis#100000", "-100000#to#100000"}, // 540
    {1865, "Fehlstellendefinition:", "definition of skips:"}, // 541
    {1866, "0#bis#65535", "0#to#65535"}, // 542
    {1867, "interpolieren aus:", "interpolating from:"}, // 543
    {1868, "Nachbarn in x-Richtung#alle Nachbarn#Nachbarn in y-Richtung", "neighbors in x-direction#all neighbors#neighbors in y-direction"}, // 544
    {1869, "Soll das Korrekturergebnis in den Messwerte \xFC" "bernommen werden. Die Originalwerte gehen dabei verloren! Best\xE4tigen Sie die \xDC" "bernahme nur wenn Sie sicher sind das die Fehlstellendefinition nicht nicht auf g\xFCltige Messwerte zutrifft. ", "Shall the correction result be taken over into the measurement values? The original values will be lost! Confirm only if you are sure that the definition of skips does not match valid measurement values. "}, // 545
    {1870, "Abbrechen", "cancel"}, // 546
    {1871, "Speichern", "save"}, // 547
    {1872, "Achtung!", "Attention!"}, // 548
    {1873, "Filter l\xF6schen", "clear filter"}, // 549
    {1874, "Filter speichern", "save filter"}, // 550
    {1875, "Neuen Filter speichern", "save new filter"}, // 551
    {1876, "W\xE4hlen Sie einen Namen f\xFCr den Filter (ohne Leerzeichen):", "Choose a name for the filter (do not use spaces):"}, // 552
    {1877, "Wollen Sie den aktuellen Filter wirklich l\xF6schen?", "Do you really want to clear the actual filter?"}, // 553
    {1878, "Ein Filter mit diesem Namen ist bereits vorhanden!", "A filter with this name already exists!"}, // 554
    {1879, "Objektdefinition:", "object definition:"}, // 555
    {1880, "Objektanzahl", "object count"}, // 556
    {1881, "Anzahl zusammenh\xE4ngender Objekte: ", "count of linked objects: "}, // 557
    {1882, "8:2#8:4#8:6#10:2#10:4#10:6#10:8#16:2#16:4#16:6#16:8#20:2#20:4#20:6#20:8#24:2#24:4#24:6#24:8#30:2#30:4#30:6#30:8", "8:2#8:4#8:6#10:2#10:4#10:6#10:8#16:2#16:4#16:6#16:8#20:2#20:4#20:6#20:8#24:2#24:4#24:6#24:8#30:2#30:4#30:6#30:8"}, // 558
    {1883, "Verh\xE4ltnis Median zu Mittelwert", "ratio of median to average value"}, // 559
    {1884, "Typ:", "type:"}, // 560
    {1885, "alternierend#Gradient 1. Ordnung#Gradient 2. Ordnung", "alternate#gradient 1st order#gradient 2nd order"}, // 561
    {1886, "entspricht dem Prozentsatz von :", "is corresponding to percentage of :"}, // 562
    {1887, "0#bis#65500", "0#to#65500"}, // 563
    {1888, "Ein Wert von:", "A value of:"}, // 564
    {1889, "Normalbereich 0-100%", "normal range 0-100%"}, // 565
    {1890, "0#bis#100", "0#to#100"}, // 566
    {1891, "keine#Standardabweichung verglichen#Mittelwert verglichen", "none#standard deviation compared#average compared"}, // 567
    {1900, "Gesamtmodul\xFC" "bersicht", "general modul overview"}, // 568
    {1901, "DE", "EN"}, // 569
    {1902, "Allgemeines", "general information"}, // 570
    {1903, "Modul ", "module "}, // 571
    {2000, "Ger\xE4tetyp", "device type"}, // 572
    {2001, "Datenquelle", "data source"}, // 573
    {2002, "Daten laden", "download data"}, // 574
    {2003, "Daten l\xF6schen", "clear data"}, // 575
    {2004, "Kelmo520/530#Kelmo640/660#KelmoLab / KControl VUZ", "Kelmo520/530#Kelmo640/660#KelmoLab / KControl VUZ"}, // 576
    {2005, "Schlie\xDF" "en", "close"}, // 577
    {2006, "Ger\xE4tespeicher l\xF6schen", "clear device memory"}, // 578
    {2007, "nicht verbunden", "not connected"}, // 579
    {2008, "verbinde ...", "connecting ..."}, // 580
    {2009, "lese Daten", "reading data"}, // 581
    {2010, "Lesen erfolgreich beendet !", "Finished reading date successfully!"}, // 582
    {2011, "Fehler in der Kommunikation!", "error in communication!"}, // 583
    {2012, "keine Kommunikation!", "no communication!"}, // 584
    {2013, "Der Port wird bereits von einem anderen Modul benutzt!", "The port is used by another module!"}, // 585
    {2014, "Port initialisiert", "port initialized"}, // 586
    {2015, "Im Handger\xE4t ist kein Messfeld gespeichert!", "There is no measurement array stored in the handheld device!"}, // 587
    {2016, "Sollen alle Messfelder im Handger\xE4t gel\xF6scht werden?", "Shall all measurement arrays in the handheld device be deleted?"}, // 588
    {2017, "L\xF6schen abgebrochen!", "deleting canceled!"}, // 589
    {2018, "l\xF6sche Daten ...", "deleting data ..."}, // 590
    {2019, "L\xF6schen beendet!", "finished deleting!"}, // 591
    {2020, "Vorgang abgebrochen!", "process canceled!"}, // 592
    {2021, "Die bisher geladenen Daten gehen dabei verloren. Wollen Sie fortfahren?", "The previously loaded data will be lost. Do you want to continue?"}, // 593
    {2022, "Es k\xF6nnen nur alle Messfelder gemeinsam gel\xF6scht werden! ", "Only all measurement arrays can be deleted together! "}, // 594
    {2023, "Terminalpufferdatei", "Terminal buffer file"}, // 595
    {2024, "Terminalpufferdatei w\xE4hlen", "select terminal buffer file"}, // 596
    {2025, "W\xE4hlen Sie den Ort der Terminalpufferdatei, in der die importierten Ger\xE4tedaten abgelegt werden:", "Choose the location of the terminal buffer file in which the imported device data is stored:"}, // 597
    {2026, "Datei w\xE4hlen ...", "select file ..."}, // 598
    {2027, "\xDC" "bernehmen ...", "accept ..."}, // 599
    {2028, "Abbrechen", "cancel"}, // 600
    {2029, "Bitte w\xE4hlen Sie eine Datenquelle!", "Please choose a data source!"}, // 601
    {2030, "lese Kalibrierdaten des Sensors ...", "reading calibration data of the sensor ..."}, // 602
    {2031, "Verbindung zum Messkopf nicht m\xF6glich!", "connection to the sensing head impossible!"}, // 603
    {2032, "Ger\xE4teversion unterhalb Kelmo640: Kalibrierdaten k\xF6nnen nicht gelesen werden!", "device version below Kelmo640: calibration data cannot be read!"}, // 604
    {2033, "Verbindung in Ordnung", "connection okay"}, // 605
    {1808, "Eine Archivdatei konnte nicht gelesen werden!", "An archive file could not be read!"}, // 606
    {2035, "inkompatibles Ger\xE4t!", "incompatible device!"}, // 607
    {2036, "Text in Windows Zwischenablage", "text in windows clipboard"}, // 608
    {2037, "Textdatei  (zeichengetrennte Zahlen)", "textfile (char separated numbers)"}, // 609
    {2038, "Ger\xE4t an ", "device on "}, // 610
    {2039, "lese Textdatei ...", "reading text file ..."}, // 611
    {2040, "Ger\xE4t am COM-Port", "device at COM port"}, // 612
    {2041, "Datenimport l\xE4uft ...", "data import running ..."}, // 613
    {2042, "Datenimport", "data import"}, // 614
    {2043, "Schlie\xDF" "en", "close"}, // 615
    {2044, "Abbrechen", "cancel"}, // 616
    {2045, "Keine Trennzeichen gefunden! (' ',TAB,';')", "No seperators found! (' ',TAB,';')"}, // 617
    {2046, "Datenimport", "data import"}, // 618
    {2047, "g\xFCltige Werte:", "valid values:"}, // 619
    {2048, "Gr\xF6\xDF" "e:", "size:"}, // 620
    {2049, "keine g\xFCltigen Daten in der Zwischenablage!", "no valid data in clipboard!"}, // 621
    {2050, "Rasterfeld ", "grid field "}, // 622
    {2051, " befand sich bisher in:", " was located in:"}, // 623
    {2052, "Sie wird nun hier gespeichert:", "It is now stored here:"}, // 624
    {2053, "(virtuell)", "(virtual)"}, // 625
    {2054, "lese Datensatz", "reading data set"}, // 626
    {2055, "lese Messung", "reading measurement"}, // 627
    {2056, "Einzelwerte", "single values"}, // 628
    {2057, "Die Terminalpufferdatei ", "The terminal buffer file "}, // 629
    {2058, "Die Terminalpufferdatei konnte nicht ge\xF6" "ffnet werden:", "The terminal buffer file could not be opened:"}, // 630
    {2059, "Terminalpuffer leeren", "clear terminal buffer"}, // 631
    {2100, "L\xF6schen", "clear"}, // 632
    {2101, "Neu", "new"}, // 633
    {2102, "Eigenschaften", "properties"}, // 634
    {2103, "\xD6" "ffnen", "open"}, // 635
    {2104, "Umbenennen", "rename"}, // 636
    {2105, "Schlie\xDF" "en", "close"}, // 637
    {2106, "Eigensch./Formatieren", "props./formatting"}, // 638
    {2120, "vom Ger\xE4t am COM-Port laden", "load form device at COM port"}, // 639
    {2121, "Daten im Ger\xE4t l\xF6schen", "clear data on device"}, // 640
    {2122, "aus zeichenseparierter Datei einlesen", "read from char separated file"}, // 641
    {2123, "aus Windows Zwischenablage einlesen", "read from windows clipboard"}, // 642
    {2130, "Projekt l\xF6schen", "clear project"}, // 643
    {2131, "leeres Projekt erstellen", "create empty project"}, // 644
    {2132, "Projekt umbenennen", "rename project"}, // 645
    {2133, "aus Ger\xE4tedaten neues Projekt erstellen", "create new project from device data"}, // 646
    {2134, "leeres Messfeld einf\xFCgen", "insert empty measurement array"}, // 647
    {2135, "Messfelder zu Neuem vereinigen", "join measurement arrays to a new one"}, // 648
    {2200, "Online Analyse", "online analyse"}, // 649
    {2201, "... f\xFCr Diagrammdarstellung", "... for diagram visualization"}, // 650
    {2202, "... f\xFCr 2D-Plot-Darstellung", "... for 2D plot visualization"}, // 651
    {2203, "... f\xFCr Tabellendarstellung", "... for table visualization"}, // 652
    {2204, "Bitte w\xE4hlen Sie zuerst eine Visualisierung f\xFCr den Monitor.", "Please choose a visualization for the monitor first."}, // 653
    {2205, "Werte aus Hauptdigramm", "values from main chart"}, // 654
    {2206, "Operand X", "operand X"}, // 655
    {2207, "akt. 2D-Plot", "actual 2D-plot"}, // 656
    {2208, "Ergebnis", "result"}, // 657
    {2209, "Schritt", "step"}, // 658
    {2210, "optischer Alarm", "optical alarm"}, // 659
    {2211, "Anzeige f\xFCr A Sek.;speichern?=B", "show for A sec.;save?=B"}, // 660
    {2212, "Schritt +", "step +"}, // 661
    {2213, "Schritt -", "step -"}, // 662
    {2214, "akt. Messfeld->Kanal", "actual meas. array->channel"}, // 663
    {2215, "akt. Messfeld->Schicht", "actual meas. array->layer"}, // 664
    {2300, "M0/Maskenfeldanzahl#M0/Summe Wichtungen#M0/A#sqrt(A*M0\xB2+B*M90\xB2)#Median(M0)/A#P(x,y)-Median(M0)/A#abs(Median(M0)-Mittelwert(M0))#A*|Korr(M0)|+B*|Korr(M90)|", "M0/mask array count#M0/sum of weights#M0/A#sqrt(A*M0\xB2+B*M90\xB2)#Median(M0)/A#P(x,y)-Median(M0)/A#abs(median(M0)-average(M0))#A*|corr(M0)|+B*|corr(M90)|"}, // 665
    {2301, "gleich Nachbarwert", "equal neighbor"}, // 666
    {2302, "Ergebnis", "result"}, // 667
    {2303, "[kein Filter]", "[no filter]"}, // 668
    {2304, "Achtung!", "Attention!"}, // 669
    {2305, "Im Sequenzschritt Nr.", "In the sequence step no."}, // 670
    {2306, "wird eine Schicht mit Index", "a layer with index"}, // 671
    {2307, "Sequenzschritt", "sequence step"}, // 672
    {2308, "verwendet. Die aktuell verwendeten Daten unterst\xFCtzen diese Indextiefe nicht. Bitte \xE4ndern Sie den Analyseschritt oder verwenden Sie Daten mit der n\xF6tigen Indextiefe.", "is used. The actually used data does not support this index depth. Please change the analyse step or use data with a nessessary index depth."}, // 673
    {2309, "Ergebnis Sequenzschritt ", "result sequence step "}, // 674
    {4983, "alter Wert", "old value"}, // 675
    {4984, "neuer Wert", "new value"}, // 676
    {4985, "neue Referenzwerte", "new reference values"}, // 677
    {4986, "Memo", "memo"}, // 678
    {4987, "Messgr\xF6\xDF" "entyp beibehalten", "keep type of values"}, // 679
    {4988, "Schichttransformation", "layer transformation"}, // 680
    {4989, "Transformation mittels ...", "transformation using ..."}, // 681
    {4990, "Prim\xE4rgr\xF6\xDF" "e", "primary values"}, // 682
    {4991, "Zielgr\xF6\xDF" "e", "destination values"}, // 683
    {4992, "Typ der Zielmessgr\xF6\xDF" "e", "typ of destination values"}, // 684
    {4993, "Anwenden", "transform"}, // 685
    {4994, "prim.MG", "prim. val."}, // 686
    {4995, "Ziel-MG", "dest. val."}, // 687
    {4996, "Zielbereichswahl#1 St\xFCtzstelle#2 St\xFCtzstellen#3 St\xFCtzstellen#4 St\xFCtzstellen#5 St\xFCtzstellen#6 St\xFCtzstellen#7 St\xFCtzstellen#8 St\xFCtzstellen", "target range#1 grid point#2 grid points#3 grid points#4 grid points#5 grid points#6 grid points#7 grid points#8 grid points"}, // 688
    {4997, "St\xFCtzstellen", "support points"}, // 689
    {4998, "Farbfeldtabellenansicht", "colorfieldtabel view"}, // 690
    {4999, "Start- und Bezugskante ist:", "start and refrence edge is:"}, // 691
    {5000, "Messfeld Eigenschaften und Formatierung:", "measurement array properties and format:"}, // 692
    {5001, "Name", "name"}, // 693
    {5002, "Messkopf", "sensor head"}, // 694
    {5003, "Ort", "location"}, // 695
    {5004, "Datum / Zeit", "date / time"}, // 696
    {5005, "Firma", "company"}, // 697
    {5006, "Bearbeiter", "editor"}, // 698
    {5007, "Raumtemperatur", "room temperature"}, // 699
    {5008, "Luftfeuchtigkeit", "air humidity"}, // 700
    {5009, "Bemerkung", "remark"}, // 701
    {5010, "Abmessungen", "dimensions"}, // 702
    {5011, "Messwerte", "values"}, // 703
    {5012, "Matrix", "matrix"}, // 704
    {5013, "Material", "material"}, // 705
    {5015, "horizontal:", "horizontal:"}, // 706
    {5016, "vertikal:", "vertical:"}, // 707
    {5019, "nicht gemessen", "not measured"}, // 708
    {5020, "Signaturabgleich im Projekt?", "Adapt project with this signature?"}, // 709
    {5021, "nicht formatiert", "not formatted"}, // 710
    {5022, "Oberfl\xE4" "chenTemperatur", "Surface temperature"}, // 711
    {5023, "Trockendichte", "density (dry material)"}, // 712
    {5024, "Ausgleichsfeuchte", "equilibrium moisture"}, // 713
    {5025, "S\xE4ttigungsfeuchte", "saturation moisture"}, // 714
    {5026, "Materialdaten", "material data"}, // 715
    {5027, "Signatur", "signature "}, // 716
    {5028, "Abbrechen", "cancel"}, // 717
    {5029, "\xC4nderungen \xFC" "bernehmen", "save changes"}, // 718
    {5030, "Die rot markierten Eingaben sind fehlerhaft! Bitte korregieren Sie diese vor dem Speichern!", "The red colored entries are faulty! Please correct them befor saving!"}, // 719
    {5031, "nicht bekannt", "not known"}, // 720
    {5032, "neue Stoffdaten anlegen", "create new material data"}, // 721
    {5033, "Stoffdaten l\xF6schen", "clear material data"}, // 722
    {5034, "Stoffdaten speichern", "save material data"}, // 723
    {5035, "Stoffname:", "material name:"}, // 724
    {5036, "Trockendichte [kg/dm\xB3]:", "dry density [kg/dm\xB3]:"}, // 725
    {5037, "Ausgleichsfeuchte [%]:", "equilibrium moisture [%]:"}, // 726
    {5038, "S\xE4ttigungsfeuchte [%]:", "saturation moisture [%]:"}, // 727
    {5039, "nicht verf\xFCgbar", "not available"}, // 728
    {5040, "schichtspezifisch", "specific per layer"}, // 729
    {5041, "Nr.", "no."}, // 730
    {5042, "Kopf-ID", "head-ID"}, // 731
    {5043, "Messgr\xF6\xDF" "e", "measurand"}, // 732
    {5044, "Einheit", "unit"}, // 733
    {5045, "Beschreibung", "description"}, // 734
    {5046, "Zeitpunkt", "point in time"}, // 735
    {5047, "2D-Einzelschichtmessfeld", "2D single layer array"}, // 736
    {5048, "3D-Einzelpunktmessfeld", "3D single spot array"}, // 737
    {5049, "2D-Multischichtmessfeld", "2D multi layer array"}, // 738
    {5050, "Messgr\xF6\xDF" "envektor (zeitbezogen)", "vector of measurands (timerelated)"}, // 739
    {5051, "Messfeldtyp", "type of measurement array"}, // 740
    {5052, "Gr\xF6\xDF" "e", "size"}, // 741
    {5056, "ausgew\xE4hlte Schicht", "selected layer"}, // 742
    {5066, "Messpunkte mit ", "measurement points with"}, // 743
    {5067, "Tiefenstufen", "depth steps"}, // 744
    {5068, "Messvektoren mit L\xE4nge", "measurement vectors with length"}, // 745
    {5069, "obiges als generelle Voreinstellung \xFC" "bernehmen", "use above-named as default"}, // 746
    {5073, "Eigenschaften", "properties"}, // 747
    {5074, "Formatierung", "formatting"}, // 748
    {5075, "Messfeld neu formatieren", "reformat measurement array"}, // 749
    {5076, "Es wurden Daten in dieser Schicht ge\xE4ndert und noch nicht gepeichert. Wenn Sie fortfahren gehen die \xC4nderungen verloren.", "Data has changed in this layer and is not saved yet. If you continue all changes will be lost."}, // 750
    {5077, "Wechseln der Schicht ...", "change layer..."}, // 751
    {5078, "Formatierungsfehler (in Tabellenansicht):", "formatting error (in table view):"}, // 752
    {5079, "2D-Einzelschichtmessfeld#3D-Einzelpunktmessfeld (Okta -Messung)#2D-Multischichtmessfeld", "2D single layer array#3D single spot array (okta measurement)#2D multi layer array"}, // 753
    {5080, "Typ des Messfeldes w\xE4hlen:", "select type of measurement array:"}, // 754
    {5081, "Messfeldtyp wechseln ...", "Change type of measurement array ..."}, // 755
    {5082, "Wertetabellenansicht", "valuetable view"}, // 756
    {5083, "2D Ansicht", "2D view"}, // 757
    {5084, "Eine Formatierung ist erst m\xF6glich wenn der Messfeldtyp festgelegt wurde.", "Formatting is only possible if the type of measurement array is defined."}, // 758
    {5085, "Datenschichten", "data layers"}, // 759
    {5086, "\xE4nderbare Angaben zu:", "changeable data for:"}, // 760
    {5087, "Messbedingungen", "measurement conditions"}, // 761
    {5088, "Farben \xE4ndern", "change colors"}, // 762
    {5089, "abgeleitet von", "derived from"}, // 763
    {5090, "Orientierung:", "orientation:"}, // 764
    {5091, "Fu\xDFpunktfl\xE4" "che", "base point array"}, // 765
    {5092, "links oben#rechts oben#links unten#rechts unten", "up left#up right#down left#down right"}, // 766
    {5093, "schicht\xFC" "bergreifendes Bearbeiten", "trans-layer editing"}, // 767
    {5094, "Spalteninhalte um die mit der Maus rot markierte 0-Messfeldpunkte nach oben/unten verschieben  ", "move the column content up-/downwards by mouse-red-marked 0-points"}, // 768
    {5095, "leere Randspalten und -zeilen sowie markierte Leerspalten l\xF6schen", "clear all empty columns and rows at the array edges and all marked empty columns"}, // 769
    {5096, "Ausf\xFChren", "execute"}, // 770
    {5097, "obere Kante des aktuellen Messfeldes in 2D Ansicht", "upper edge of the actual array in 2D view"}, // 771
    {5098, "untere Kante des aktuellen Messfeldes in 2D Ansicht", "lower edge of the actual array in 2D view"}, // 772
    {5099, "Die gew\xE4hlten \xC4nderungen wirken sich auf alle Schichten dieses Messfeldes aus. Sollen die \xC4nderungen ausgef\xFChrt werden?", "The selected changes influence all layers of the array. Do you like to continue?"}, // 773
    {5100, "als ungemessen markieren", "mark as unmeasured"}, // 774
    {5101, "Zeilen und Spalten tauschen", "swap rows and columns"}, // 775
    {5102, "vertikal spiegeln", "mirror vertical"}, // 776
    {5103, "horizontal spiegeln", "mirror horizontal"}, // 777
    {5105, "Zellen einf\xFCgen", "add cells"}, // 778
    {5106, "Spalte l\xF6schen", "delete column"}, // 779
    {5107, "Zeile l\xF6schen", "delete row"}, // 780
    {5108, "... vor Markierung einf\xFCgen", "... insert before selection"}, // 781
    {5109, "... nach Markierung einf\xFCgen", "... insert behind selection"}, // 782
    {5110, "Wert der Zelle \xE4ndern", "change cell value"}, // 783
    {5111, "Zelle leeren", "clear cell"}, // 784
    {5112, "Zeilen einf\xFCgen", "add rows"}, // 785
    {5113, "Tag", "day"}, // 786
    {5114, "Zeit", "time"}, // 787
    {5115, "Y-Wert", "y value"}, // 788
    {5116, "X-Wert", "x value"}, // 789
    {5117, "alle \xC4nderungen  r\xFC" "ckg\xE4nig machen", "undo all changes"}, // 790
    {5118, "Zelleninhalt verschieben", "move cell content"}, // 791
    {5119, "Tabelle / Bereich ablegen ...", "copy table /selection ...."}, // 792
    {5120, "diagonal f\xFCllen", "fill diagonally"}, // 793
    {5121, "Export && Druck", "export && print"}, // 794
    {5122, "Z-Wert", "z value"}, // 795
    {5123, "Index", "index"}, // 796
    {5124, "[TT.MM.JJJJ]", "[dd.mm.yyyy]"}, // 797
    {5125, "[hh:mm:ss]", "[hh:mm:ss]"}, // 798
    {5126, "Werte aus Windows Zwischenablage einf\xFCgen", "insert values from windows clipboard"}, // 799
    {5127, "Werte in Windows Zwischenablage kopieren", "copy values to windows clipboard"}, // 800
    {5128, "Kopieren in Windows Zwischenablage", "copy to windows clipboard"}, // 801
    {5129, "Sollen die fixierten Zellenwerte (Tabellenkopfzeile/en) f\xFCr den markierten Bereich mit abgelegt werden?", "Should the fixed cells (table header) be copied to the clipboard too?"}, // 802
    {5130, "in Exportdatei kopieren", "copy to export file"}, // 803
    {5131, "Verschieben / Kopieren?", "move / copy?"}, // 804
    {5132, "Der Zielbereich ist nicht leer!", "The target area is not empty!"}, // 805
    {5133, "Was wollen Sie mit dem markierten Daten tun?", "What do you want to do with the marked data?"}, // 806
    {5134, "hierher kopieren", "copy here"}, // 807
    {5135, "hierher verschieben", "move here"}, // 808
    {5136, "Abbrechen", "cancel"}, // 809
    {5137, "Feuchtegehalt -> Feuchteanteil [dry -> wet base]", "moisture dry -> wet base"}, // 810
    {5138, "Feuchteanteil -> Feuchtegehalt [wet ->dry base]", "moisture wet ->dry base"}, // 811
    {5139, "[keine wet/dry Wertebasis]", "[no wet/dry value base]"}, // 812
    {5200, "Ebenenabstand variieren", "vary layer distances"}, // 813
    {5201, "Zoomen einschalten", "switch on  zoom"}, // 814
    {5202, "Animation einschalten", "switch on animation"}, // 815
    {5203, "Animation ausschalten", "switch off animation"}, // 816
    {5204, "Ebenenabstand festlegen", "set layer distances"}, // 817
    {5205, "Zoomen ausschalten", "switch off zoom"}, // 818
    {5206, "Initialisiere...", "Initializing ..."}, // 819
    {5207, "Generiere Texturen:", "Create textures:"}, // 820
    {5208, "linke Maustaste (pur): =Verschieben; +Strg=Zoom; +Shift=Neigung; +Alt=Ebenenabstand", "left mouse button (pure):=move; +Ctrl=zoom; +Shift=rotation; +Alt=layer distance"}, // 821
    {5209, "linke Maustaste: verkleinern/vergr\xF6\xDF" "ern ", "left mouse button:  zoom out/in"}, // 822
    {5210, "linke Maustaste (pur): =Verschieben; +Strg=Zoom; +Shift=Neigung; +Alt=Geschwindigkeit/Richtung", "left mouse button (pure):=move; +Ctrl=zoom; +Shift=rotation; +Alt=speed/direction"}, // 823
    {5211, "linke Maustaste: Ebenenabstand ver\xE4ndern", "left mouse button:  change layer distance"}, // 824
    {5212, "Bild ablegen...", "copy picture ..."}, // 825
    {5213, "Ansicht zur\xFC" "cksetzen", "reset view"}, // 826
    {5214, "Ebenen ein-/ausblenden", "show/hide layers"}, // 827
    {5215, "Export && Druck", "export && print"}, // 828
    {5216, "Kippen einschalten", "switch on rotation"}, // 829
    {5217, "Kippen ausschalten", "switch off rotation"}, // 830
    {5218, "linke Maustaste: vert.: kippt gesamte Ansicht", "left mouse button: vert.: rotate view"}, // 831
    {5300, "W\xE4hle Verzeichnis zur Dateiablage....", "select folder for saving files..."}, // 832
    {5301, "L\xF6schen", "clear"}, // 833
    {5302, "Speichern", "save"}, // 834
    {5303, "Speichern && L\xF6schen", "save and clear"}, // 835
    {5304, "Abbrechen", "abort"}, // 836
    {5305, "Ablageprojekt w\xE4hlen / neu anlegen", "add measurement array to project / create new project for measurement array"}, // 837
    {5306, "Projektname", "project name"}, // 838
    {5307, "Ablageverzeichnis", "folder for saving"}, // 839
    {5308, "Messfeldeigenschaften", "measurement array properties"}, // 840
    {5309, "Archivierung ausgeschaltet", "switched off archiving"}, // 841
    {5310, "Monitorbefehle", "monitor commands"}, // 842
    {5311, "\xDC" "bernehmen", "accept"}, // 843
    {5312, "Zusatzeingaben", "additional inputs"}, // 844
    {5400, "Druckansicht", "print view"}, // 845
    {5401, "Drucker:", "printer:"}, // 846
    {5402, "Drucken", "print"}, // 847
    {5403, "ganze Seite#max. Seitenbreite", "whole page#max. page width"}, // 848
    {5404, "Einrichten...", "properties..."}, // 849
    {5405, "kein Drucker installiert", "no printer installed"}, // 850
    {5406, "Seite", "page"}, // 851
    {5407, "Es konnten nur soviele Elemente automatisch angeordnet werden wie durch Zeilen- und Spaltenanzahl festgelegt ist!", "Only as many elements could be arranged automatically as the count of rows and columns allows!"}, // 852
    {5500, "Report", "report"}, // 853
    {5501, "Hochformat#Querformat", "portait#landscape"}, // 854
    {5502, "Reportverzeichnis", "Report directory"}, // 855
    {5503, "Verzeichnis w\xE4hlen...", "select directory..."}, // 856
    {5504, "\xDC" "bernehmen", "Accept"}, // 857
    {5505, "Abbrechen", "Cancel"}, // 858
    {5506, "W\xE4hlen Sie das Verzeichnis, in dem die Reports gespeichert werden.", "Select the directory for saving the reports."}, // 859
    {5507, "speichern", "save"}, // 860
    {5508, "verwerfen", "dismiss"}, // 861
    {5509, "Die letzten \xC4nderungen sind noch nicht gespeichert. Jetzt speichern?", "The latest changes are not saved yet. Save them now?"}, // 862
    {5510, "Reportname:", "report name:"}, // 863
    {5511, "Seitenausrichtung:", "page orientation:"}, // 864
    {5512, "Spalten:", "columns:"}, // 865
    {5513, "Zeilen:", "rows:"}, // 866
    {5514, "aktuelle Seite:", "current page:"}, // 867
    {5515, "Reportelemente", "report elements"}, // 868
    {5516, "Der Report konnte nicht ge\xF6" "ffnet werden. Die Datei ist m\xF6glicherweise besch\xE4" "digt.", "The report could not be opend. The file is possibly  damaged."}, // 869
    {5517, "Typ", "Type"}, // 870
    {5518, "leer", "empty"}, // 871
    {5519, "Elemente der aktuellen Seite", "elements of actual page"}, // 872
    {5520, "Ablage der Reportelemente", "pool of report elements"}, // 873
    {5521, "2DPlot#Diagramm#Tabelle#3DPlot#Bild#Text#Bezeichner#Diagrammausschnitt#Signatur", "2D plot#diagram#table#3D plot#picture#text#label#diagram section#signature"}, // 874
    {5522, "neue Seite", "new page"}, // 875
    {5523, "Seite l\xF6schen", "delete page"}, // 876
    {5524, "weiter nach hinten", "move to background"}, // 877
    {5525, "weiter nach vorne", "move to foreground"}, // 878
    {5526, "entnehmen", "extract"}, // 879
    {5527, "Eigenschaften", "properties"}, // 880
    {5528, "Element l\xF6schen", "delete element"}, // 881
    {5529, "auf Seite kopieren", "copy to page"}, // 882
    {5530, "Schriftfeld einf\xFCgen", "insert title block"}, // 883
    {5531, "Messfeldeigenschaften einf\xFCgen", "insert measurement properties"}, // 884
    {5532, "Bild (*.jpg / *.bmp) aus Datei einf\xFCgen", "insert picture (*.jpg/*.bmp) from file"}, // 885
    {5533, "Textblock einf\xFCgen", "insert text block"}, // 886
    {5534, "neues Element erstellen ...", "create new element ..."}, // 887
    {5535, "Wollen Sie die Seite mit allen ihren Elementen wirklich l\xF6schen?", "Do you really want to delete the page with all its elements?"}, // 888
    {5536, "alle \xC4nderungen verwerfen", "dismiss all changes"}, // 889
    {5537, "Soll die neue Seite vor der aktuellen ersten Seite eingef\xFCgt werden?", "Should the new page be inserted before the current first page?"}, // 890
    {5538, "Seite einf\xFCgen", "insert page"}, // 891
    {5539, "l\xF6schen", "delete"}, // 892
    {5540, "verschieben", "move"}, // 893
    {5541, "Soll das Element endg\xFCltig gel\xF6scht oder in die Ablage der Reportelemente verschoben werden? Dort kann es einen neuen Namen erhalten:", "Shall the element be deleted for good or moved to the pool of report elements? There it can get a new name:"}, // 894
    {5542, "Messfeldeigenschaften", "measurement properties"}, // 895
    {5543, "Schriftfeld", "title block"}, // 896
    {5544, "Reportdatum", "report date"}, // 897
    {5545, "Textblock", "text block"}, // 898
    {5546, "Bilddatei (*.jpg / *.bmp)", "picture file (*.jpg / *.bmp)"}, // 899
    {5547, "Bild", "picture"}, // 900
    {5548, "Rahmen:", "frame:"}, // 901
    {5549, "Raster:", "grid:"}, // 902
    {5550, "(Ausschnitt)", "(detail view)"}, // 903
    {5551, "Die Darstellung mu\xDF \xFC" "ber die Auswahl des entsprechenden Messfeldes neu generiert werden!", "The view has to be recreated by selecting a measurement array!"}, // 904
    {5552, "auf Reportseite einf\xFCgen", "insert in report page"}, // 905
    {5553, "in Reportelementablage einf\xFCgen", "insert in report element clipboard"}, // 906
    {5554, "in die Windows Zwischenablage kopieren", "copy to windows clipboard"}, // 907
    {5555, "Infoblatt", "info screen"}, // 908
    {5556, "rot", "red"}, // 909
    {5557, "blau", "blue"}, // 910
    {5558, "gr\xFCn", "green"}, // 911
    {5559, "Text aus Windows Zwischenablage einf\xFCgen", "insert text from windows clipboard"}, // 912
    {5560, "Bild aus Windows Zwischenablage einf\xFCgen", "insert picture from widows clipboard"}, // 913
    {5561, "Report \xF6" "ffnen", "open report"}, // 914
    {5562, "neuen Report anlegen", "create new report"}, // 915
    {5563, "Report ausdrucken", "print report"}, // 916
    {5564, "Report speichern", "save report"}, // 917
    {5565, "Report l\xF6schen", "delete report"}, // 918
    {5566, "Report schlie\xDF" "en", "close report"}, // 919
    {5568, "automatisch", "automatic"}, // 920
    {5569, "Soll der Report in das Reportverzeichnis des Programms importiert werden? Er befindet sich zurzeit hier: ", "Shall the report be imported into the report directory of the program? It is located here at present: "}, // 921
    {5570, "Report importieren", "import report"}, // 922
    {5571, "nicht importieren", "do not import"}, // 923
    {5572, "Report umbenennen", "rename report"}, // 924
    {5573, "Generieren Sie ein Bild aus einem 2D Plot mit den Merkmalen", "Create a picture form a 2D-plot with following attibutes"}, // 925
    {5574, "Werteangaben anzeigen", "show values"}, // 926
    {5575, "Gitterlinien  anzeigen", "show grid"}, // 927
    {5576, "Farbskala  anzeigen", "color scale"}, // 928
    {5577, "Bild ablegen", "copy picture"}, // 929
    {5578, "Lineale anzeigen", "show rule"}, // 930
    {5579, "Export", "export"}, // 931
    {5580, "in eine Exportdatei kopieren", "copy to export file"}, // 932
    {5581, "Folgende Exportdatei wurde angelegt:", "following export file was created:"}, // 933
    {5582, "Exportdatei", "export file"}, // 934
    {5583, "Wegen ung\xFCltigem Exportverzeichnis:[", "Caused by the unvalid export-folder ["}, // 935
    {5584, "] konnte keine Exportdatei abgelegt werden. Bestimmen Sie ein g\xFCltiges unter Optionen->Allgemeine Einstellungen. Daten werden statt dessen in die Zwischenablage kopiert.", "] the export file could not be created. Choose a valid folder under options->general options. A copy of the data will be stored in the windows clipboard."}, // 936
    {5585, "Starte Ausdruck...", "Start printing..."}, // 937
    {5586, "Seite ", "Sending Page  #"}, // 938
    {5587, " wird zum Drucker gesendet!", " to printer."}, // 939
    {5588, "In welcher Art wollen Sie das Diagramm in die Zwischenablage exportieren?", "How do you want to export the diagram into the clipboard?"}, // 940
    {5589, "als Bild", "as picture"}, // 941
    {5590, "als Zahlenliste", "as value list"}, // 942
    {5591, "Diagrammexport", "export diagram"}, // 943
    {5592, "an exterene Dokumentvorlage \xFC" "bergeben", "transfer to extern document template"}, // 944
    {5593, "MF-Eigenschaften ablegen", "copy MF-properties"}, // 945
    {5600, "Signatur \xE4ndern", "change signature"}, // 946
    {5601, "\xDC" "bernehmen", "Accept"}, // 947
    {5602, "Abbrechen", "Cancel"}, // 948
    {5603, "Geben Sie die Anzahl der Spalten an in welchen die Signatureintr\xE4ge angezeigt werden sollen.", "Enter the amount of columns which shall be filled with the signature entry."}, // 949
    {5604, "Spaltenanzahl eingeben", "enter column count"}, // 950
    {5605, "Hintergrund l\xF6schen|Lineale anzeigen|Seitenverh\xE4ltnisse beibehalten|Gitter anzeigen|Messwerte anzeigen|Farbprofil anzeigen", "clear background|show rulers|keep aspect ratio|show grid|show values|show color profile"}, // 951
    {5606, "Hintergrund l\xF6schen|Rahmen anzeigen|Attributnamen verbergen|Fixierung| Spaltenanzahl|Signatur \xE4ndern", "clear background|show frame|hide attribute names|fixing| column count|change signature"}, // 952
    {5607, "neue Zeile", "create new line"}, // 953
    {5608, "Hintergrund l\xF6schen|Rahmen anzeigen|Text \xE4ndern", "clear background|show frame|edit text"}, // 954
    {5609, "Text \xE4ndern", "edit text"}, // 955
    {5610, "Hintergrund l\xF6schen|Rahmen anzeigen|Seitenverh\xE4ltnisse beibehalten|", "clear background|show frame|keep aspect ratio|"}, // 956
    {5611, "Tabelle \xE4ndern", "edit table"}, // 957
    {5612, "Hintergrund l\xF6schen|Rahmen anzeigen|Tabelle \xE4ndern", "clear background|show frame|edit table"}, // 958
    {5700, "Export && Druck", "export && print"}, // 959
    {5701, "Farbe \xE4ndern", "change color"}, // 960
    {5702, "Vollansicht", "full view"}, // 961
    {5800, "Ger\xE4teeinstellungen", "device settings"}, // 962
    {5801, "Setup Funktionen", "setup control"}, // 963
    {5802, "Setup Ansicht", "settings view"}, // 964
    {5803, "Ger\xE4teauswahl", "device select"}, // 965
    {5804, "Auslesen von ...", "read from ..."}, // 966
    {5805, "Suche von ...", "search for ..."}, // 967
    {5806, "unbekanntem Ger\xE4t", "unknown device"}, // 968
    {5807, "Computer", "computer"}, // 969
    {5808, "(unverbunden)", "(disconnected)"}, // 970
    {5809, "Beenden", "exit"}, // 971
    {5810, "Parameterdatei (.mkp)", "parameter file (.mkp)"}, // 972
    {5811, "W\xE4hlen Sie den COM-Port f\xFCr die Kommunikation mit den Ger\xE4ten:", "Select the COM port for the communication with the devices:"}, // 973
    {5812, "Ausw\xE4hlen", "Select"}, // 974
    {5813, "Abbrechen", "Cancel"}, // 975
    {5814, "COM-Port Auswahl", "COM-port selection"}, // 976
    {5815, "Suchkriterien", "search conditions"}, // 977
    {5816, "ID(hex): 0x01-0x1E (normal)#ID(hex): 0x01-0x2E#ID(hex): 0x01-0x4E#ID(hex): 0x01-0xEE (alle)#9600 baud#57600 baud#115200 baud#", "ID(hex):01-1E#ID(hex)01-2E#ID(hex):01-4E#ID(hex):01-EE#9600 baud#57600 baud#115200 baud#"}, // 978
    {5817, "Stellen Sie sicher, dass alle zu suchenden Ger\xE4te eingeschaltet sind. W\xE4hlen Sie den ID-Bereich und die Baudraten:", "Make sure that all devices to be found are switched on. Choose the ID range and the baud rates:"}, // 979
    {5818, "Suchvorgang", "seach process"}, // 980
    {5819, "der Suchfortschritt betr\xE4gt:\r\n\r\n", "The searching progress is about:\r\n\r\n"}, // 981
    {5820, "\r\n\r\nSoll die Suche abgebrochen werden?", "\r\n\r\nCancel the searching process?"}, // 982
    {5821, "Identifikation", "identification"}, // 983
    {5822, "Komunikation/Ports", "communication / port"}, // 984
    {5823, "akt. Messung", "current measurement"}, // 985
    {5824, "Kalibrierungen", "calibrations"}, // 986
    {5825, "Parameter", "parameters"}, // 987
    {5826, "Spezialparameter Derivat:", "specific parameter of derivat:"}, // 988
    {5827, "KControl720#1#KControl#1#KLab#2#Kelmo640#3#KScan#4#KScann#4#KScann_V1.0#4#PQT720#5#PQT 720#5#KVuz#16#HQT720#18", "KControl720#1#KControl#1#KLab#2#Kelmo640#3#KScan#4#KScann#4#KScann_V1.0#4#PQT720#5#PQT 720#5#KVuz#16#HQT720#18"}, // 989
    {5828, "1:1 entsprechend der Subsysteme", "1:1 according to subsystems"}, // 990
    {5829, "Kalibrierkurve", "calibration curve"}, // 991
    {5830, "Kalibrierkurvenansicht", "Calibration curve view"}, // 992
    {5831, "Messbedingungen", "measurement conditiones"}, // 993
    {5832, "Index", "index"}, // 994
    {5833, "prim. MG", "prim. measurand"}, // 995
    {5834, "sek. MG", "sec. measurand"}, // 996
    {5835, "Punkt(e) anheben/absenken", "move up/down point(s)"}, // 997
    {5836, "Punkt(e) quer verschieben", "move point(s) horizontal"}, // 998
    {5837, "Punkte drehen", "turn points"}, // 999
    {5838, "nach rechts", "to the right"}, // 1000
    {5839, "Punkt links erg\xE4nzen", "add point left"}, // 1001
    {5840, "Punkt rechts erg\xE4nzen", "add point right"}, // 1002
    {5841, "nach links", "to the left"}, // 1003
    {5842, "Punkt(e) l\xF6schen", "delete point(s)"}, // 1004
    {5843, "12<->16 bit wandeln", "convert 12<->16 bit "}, // 1005
    {5844, "h\xF6her", "up"}, // 1006
    {5845, "tiefer", "down"}, // 1007
    {5846, "flacher", "flatter"}, // 1008
    {5847, "steiler", "steeper"}, // 1009
    {5848, "\xDC" "bernehmen", "okay"}, // 1010
    {5849, "[keine Kurve geladen]", "[no curve loaded]"}, // 1011
    {5850, "kleiner", "less"}, // 1012
    {5851, "gr\xF6\xDF" "er", "more"}, // 1013
    {5852, "\xC4ndern ...", "change ..."}, // 1014
    {5853, "Schrittweite:", "step width:"}, // 1015
    {5854, "Wert/ Wertebereich:", "value / range:"}, // 1016
    {5855, "R\xFC" "ckg\xE4nig", "undo"}, // 1017
    {5856, "Sollen der/die Punkt(e) wirklich gel\xF6scht werden?", "Do you realy want to delete the point(s)?"}, // 1018
    {5857, "Ja", "Yes"}, // 1019
    {5858, "Nein", "No"}, // 1020
    {5859, "siehe", "look at"}, // 1021
    {5860, "W\xE4hlen Sie eine Datenquelle: eine Parameterdatei oder ein Ger\xE4t an einem COM-Port.", "Choose a data source: a parameter file or a device at a COM port."}, // 1022
    {5861, "Weitere Auswahlm\xF6glichkeiten finden Sie hinter '>>'.", "More choices are found behind '>>'."}, // 1023
    {5862, "Die angezeigte Kalibrierkurve ist nicht f\xFCr die Messung ausgew\xE4hlt!", "The shown calibration curve is not selected for measurement!"}, // 1024
    {5863, "Die angezeigte Kalibrierkurve ist f\xFCr die Messung ausgew\xE4hlt!", "The shown calibration curve is selected for measurement!"}, // 1025
    {5864, "Hier werden Angaben zum Kalibrierkurvenset gemacht.", "Informations on the calibration set are shown here."}, // 1026
    {5865, "Hier werden die Identifikationsdaten des Ger\xE4tes angezeigt.", "The identification data of the device is shown here."}, // 1027
    {5866, "Hier werden die Kommunikations- und Porteinstellungen des Ger\xE4tes angezeigt.", "The communication and port settings of the device are shown here."}, // 1028
    {5867, "Hier werden die Messbedingungen des Ger\xE4tes angezeigt.", "The measurement conditions of the device are shown here."}, // 1029
    {5868, "Ein Parametersatz eines Ger\xE4tes ist ausgew\xE4hlt. \xC4nderungen und deren Zur\xFC" "ckschreiben ver\xE4ndern das Messverhalten des Ger\xE4tes!", "A parameter set of a device is selected. Changing it and writing it back changes the measuring of the device!"}, // 1030
    {5869, "Ein Parametersatz aus einer Datei ist ausgew\xE4hlt. \xC4nderungen sind offline m\xF6glich.", "A parameter set from a file is selected. Offline changes are possible."}, // 1031
    {5870, "neu auslesen", "reload"}, // 1032
    {5871, "ins Ger\xE4t schreiben", "write to device"}, // 1033
    {5872, "in Datei schreiben", "write to file"}, // 1034
    {5873, "entfernen", "remove"}, // 1035
    {5874, "Wollen Sie wirklich das Parameter Set von der Auswahl entfernen und damit alle gemachten \xC4nderungen verwerfen?", "Do you really want to remove this parameter set from the selection and thereby drop all changes?"}, // 1036
    {5875, "Wollen Sie auch das Parameterdatei (.mkp) von der Festplatte l\xF6schen?", "Do you want to delete the parameter file (.mkp) from the hard drive too?."}, // 1037
    {5876, "Warnung", "attention"}, // 1038
    {5877, "Hinweis", "information"}, // 1039
    {5878, "Wollen Sie das 'neu auslesen' wirklich fortsetzen - alle gemachten \xC4nderungen gehen damit verloren!", "Do you really continue to 'reload' - all made changes will be dropped!"}, // 1040
    {5879, "Kalibrierkurvenset als (.hex)-Datei ablegen...", "save calibration set as (.hex)-file..."}, // 1041
    {5880, "-> abgebrochen!", "->canceled!"}, // 1042
    {5881, "-> fertig!", "-> okay!"}, // 1043
    {5882, "Parametersatz als (.mkp)-Datei ablegen...", "save parameter set as (.mkp)-file..."}, // 1044
    {5883, "... abgebrochen! Fehlercode: ", "... canceled! Error code:"}, // 1045
    {5884, "    schreibe ", "     write "}, // 1046
    {5885, " -> Wert:0x", " -> value:0x"}, // 1047
    {5886, "unerlaubte Zeichen:\xE4\xC4\xFC\xDC\xF6\xD6|#", "vorbidden characters: \xE4\xC4\xFC\xDC\xF6\xD6|#"}, // 1048
    {5887, "Wert ung\xFCltig", "value not valid"}, // 1049
    {5888, "Messimulation starten...", "start measurement simulation"}, // 1050
    {5889, "Messimulation stoppen...", "stop measurement simulation"}, // 1051
    {5890, "Simulationsfehler:", "simulation error:"}, // 1052
    {5891, "gefunden:", "found:"}, // 1053
    {5892, "Simulationsmethode nicht implementiert.", "Simulation method not implemented."}, // 1054
    {5893, "Daten einlesen...", "loading data ..."}, // 1055
    {5894, "dry base<->wet base wandeln", "dry base<->wet base convert"}, // 1056
    {5895, "Umwandlung nicht m\xF6glich! \r\n   \xDC" "berpr\xFC" "fen Sie den sekund\xE4ren Messgr\xF6\xDF" "enindex!\r\n   on dry base: Werte >=100%?", "Conversion not possible!\r\n   Please check the secundary measurand index!\r\n   on dry base: values >=100%?"}, // 1057
    {5896, "Import aus Zwischenablage", "import from clipboard"}, // 1058
    {5897, "Export in Zwischenablage", "export to clipboard"}, // 1059
    {5898, "Bitte f\xFChren Sie am messenden Ger\xE4t ein manuellen 'Reset' durch!", "Please reset the measuring device manually !"}, // 1060
    {5899, "Wobbelbereich (+/-)0#0#Wobbelbereich (+/-) 100#100#Wobbelbereich (+/-) 500#500#Wobbelbereich (+/-) 1000#1000", "sweeprange (+/-)0#0#sweeprange (+/-) 100#100#sweeprange (+/-) 500#500#sweeprange (+/-) 1000#1000"}, // 1061
    {5900, "Kalibrierkurve / Kontrollpunkte erstellen ", "create calibration curve / validation points"}, // 1062
    {5901, "Probenset", "sample set"}, // 1063
    {5902, "Probendatei", "sample file"}, // 1064
    {5903, "Probendatei speichern", "save sample file"}, // 1065
    {5904, "Probe hinzuf\xFCgen", "add sample"}, // 1066
    {5905, "Referenzwert setzen", "set reference value"}, // 1067
    {5906, "Probe messen", "measure sample"}, // 1068
    {5907, "Probe l\xF6schen", "clear sample"}, // 1069
    {5908, "Probe ausmessen", "evaluate sample"}, // 1070
    {5909, "Messbereich von:", "measuring range from:"}, // 1071
    {5910, "bis:", "to:"}, // 1072
    {5911, "Probe", "sample"}, // 1073
    {5912, "Messwertart", "kind of measurement value"}, // 1074
    {5913, "Was wollen Sie von der Probe bestimmen?", "What do you want to evaluate for this sample?"}, // 1075
    {5914, "2#48#68#3#49#69#4#50#70#46#52#71#24#53", "2#48#68#3#49#69#4#50#70#46#52#71#24#53"}, // 1076
    {5915, "Stoff_x", "material_x"}, // 1077
    {5916, "Referenzwerteingabe", "reference value "}, // 1078
    {5917, "Bitte belegen Sie den Referenzwert zu ", "Please enter a reference value to "}, // 1079
    {5918, "Das Probenmaterial muss dem Material entsprechen, das gemessen wird bzw. werden soll.", "The sample material must be the material that is or will be measured."}, // 1080
    {5919, "der eingegebene Wert war nicht auswertbar.", "The entered value was not a number."}, // 1081
    {5920, "Probe l\xF6schen", "clear sample"}, // 1082
    {5921, "Kurvenparameter", "curve parameters"}, // 1083
    {5922, "Frequenz:", "frequency:"}, // 1084
    {5923, "Divisor:", "divisor:"}, // 1085
    {5924, "Messgr\xF6\xDF" "e der neuen Kurve:", "measurand of the new curve:"}, // 1086
    {5925, "Kurvenname:", "curve name:"}, // 1087
    {5926, "keine#eine (x,y)#zwei (x,yy)#drei (x,yyy)", "none#one (x,y)#two (x,yy)#three (x,yyy)"}, // 1088
    {5927, "Kurve berechnen", "calculate curve"}, // 1089
    {5928, "Es sind zu wenige g\xFCltige Proben f\xFCr eine Kalibrierkurve vorhanden!", "There are too few valid samples for a calibration curve!"}, // 1090
    {5929, "Der eingegebnen Referenzwert liegt au\xDF" "erhalb des gew\xFCnschten Messbereichs.", "The entered reference value is not in the given measurement range."}, // 1091
    {5930, "Probe", "sample"}, // 1092
    {5931, "Varianzindex", "variance index"}, // 1093
    {5932, "Referenzwert", "reference value"}, // 1094
    {5933, "Wie soll die Probe gemessen werden? Bei Einzelmessungen wird jede Wobbelung einzeln gestartet.", "How shall the sample be measured? With single shots every sweep is started on its own."}, // 1095
    {5934, "Mehrfachmessung", "multi shot"}, // 1096
    {5935, "Proben werden gemessen und mit Referenzwerten verkn\xFCpft; sie bilden die Grundlage einer neuen Kalibrierkurve.", "Samples are measured and tied to reference values; they form the basis of a new calibration curve."}, // 1097
    {5936, "FI bei Festfrequenz", "MI at fixed frequency"}, // 1098
    {5937, "FI bei Resonanz", "MI at resonance"}, // 1099
    {5938, "Kalibrierkurve \xFC" "bernehmen", "accept calibration curve"}, // 1100
    {5939, "Resonanzfrequenz", "Resonance frequency"}, // 1101
    {5940, "leere Kurve anlegen", "create empty curve"}, // 1102
    {5941, "gewicht. mittlerer Anstieg:", "weighted average slope:"}, // 1103
    {5942, "gesamter Anstieg:", "overall slope:"}, // 1104
    {5943, "nach oben", "move up"}, // 1105
    {5944, "nach unten", "move down"}, // 1106
    {5945, "l\xF6schen", "delete"}, // 1107
    {5946, "Wollen Sie die gew\xE4hlte Kalibrierkurve wirlich l\xF6schen?", "Do you really want to clear the selected calibration curve?"}, // 1108
    {5947, "Kalibrierkurve l\xF6schen", "clear calibration curve"}, // 1109
    {5948, "Kurve kopieren", "copy curve"}, // 1110
    {5950, "COM-Port schlie\xDF" "en", "close COM port"}, // 1111
    {5951, "ACHTUNG!!! \r\nDie gew\xE4hlte Kurve ist auch die zur Messung aktivierte Kurve. ", "ATTENTION!!!\r\nThe selected curve is also activated for active measurement."}, // 1112
    {5952, "nutzbar", "usable"}, // 1113
    {5953, "Kurvenziel:", "curve destination:"}, // 1114
    {5954, "neue Kurve#Kurve ersetzen", "new curve#replace curve"}, // 1115
    {5955, "Ausf\xFChren", "execute"}, // 1116
    {5956, "[keine]", "[none]"}, // 1117
    {5957, " x Einzelmessung", " x single shot"}, // 1118
    {5958, "Einzelmessung:", "single shot measurement:"}, // 1119
    {5959, "Start", "start"}, // 1120
    {5960, "Mehrfachmessung:", "multi shot measurement:"}, // 1121
    {5961, "Einstellungen", "settings"}, // 1122
    {5962, "Setup Einstellungen", "setup options"}, // 1123
    {5963, "nur \xE4nderbare Parameter sichtbar", "only show changable parameters"}, // 1124
    {5964, "Achtung!", "Attention!"}, // 1125
    {5965, "Durch das neue Einlesen der Parameter gehen alle nicht gespeicherten \xC4nderungen verloren.", "By rereading the parameters all unsaved changes will get lost."}, // 1126
    {5966, "Die Einstellung wird beim (neu) einlesen der Parameter wirksam.", "This option takes effect after (re) reading the parameters"}, // 1127
    {5967, "ja", "yes"}, // 1128
    {5968, "nein", "no"}, // 1129
    {5969, "Probenmaterial", "sample material"}, // 1130
    {5970, "Simulation", "simulation"}, // 1131
    {5971, "Probendatei laden", "load sample file"}, // 1132
    {5972, "Proben schlie\xDF" "en/speichern", "close/save sample file "}, // 1133
    {5973, "keine Probendatei geladen!", "no sample file loaded!"}, // 1134
    {5974, "Probenset l\xF6schen", "clear sample set"}, // 1135
    {5975, "Geben Sie einen Namen f\xFCr das Probenset / auszumessende Matereial ein:", "Enter a name for the sample-set / material to measure:"}, // 1136
    {5976, "Namen eingeben", "Enter name"}, // 1137
    {5977, "[neues Probenset anlegen...]", "[create new sample set ...]"}, // 1138
    {5978, "Die Probendatei konnte nicht gespeichert werden!", "The sample file could not be saved!"}, // 1139
    {5979, "Probendatei mit Standardnamen ist an folgender Stelle schon vorhanden: ", "A sample file at the following position already exists:"}, // 1140
    {5980, "Erg\xE4nzen Sie den Standardnamen so dass '_prb.qel' am Ende des Namens vorhanden ist.", "Expand the standard name in that way, that '_prb.qel' is at the end."}, // 1141
    {5981, "Probendatei schon vorhanden", "sample file already exists"}, // 1142
    {5982, "erweitern", "expand existing"}, // 1143
    {5983, "als neue Datei", "save as new file"}, // 1144
    {5984, "Probenset l\xF6schen", "clear sample set"}, // 1145
    {5985, "Probenbezeichnung eingeben", "Enter sample label"}, // 1146
    {5986, "Geben Sie eine spezifische Bezeichnung f\xFCr die Probe ein:", "Please enter a spezific label for this sample:"}, // 1147
    {5987, "G\xFCltige Probe w\xE4hlen", "Select valid sample"}, // 1148
    {5988, "Zwei Proben haben den gleichen Referenzwert. Welche Probe soll verwendet werden?", "Two samples have the same reference value. Which sample shall be used?"}, // 1149
    {5989, "Wobbelfrequenzbereich setzen", "set sweep boundaries"}, // 1150
    {5990, "W\xE4hle entsprechend des Kopftypes einen Bereich:", "Choose a sweep-range depending on type of sensor:"}, // 1151
    {5991, "suche Wobbelbereichsgrenzen", "sesrch sweep-range boundaries"}, // 1152
    {5992, "Wobbelbereich ermitteln", "search for sweep-range"}, // 1153
    {5993, "Bitte warten, die Wobbelbereichsgrenzen werden gesucht. Anschlie\xDF" "end k\xF6nnen die Grenzen bearbeitet werden (Trennzeichen '-'):", "Please wait, the sweep range boundaries are searched. Afterwards the boundaries can be edited (separator '-'):"}, // 1154
    {5994, "/10 Werte ->f\xFCr Protokoll ablegen", "/10 values -> store for protocol"}, // 1155
    {5995, "Kurve min. Mittenabweichung#Mittelung aller", "curve of min. average difference#average of all"}, // 1156
    {5996, "Modus:", "mode:"}, // 1157
    {5997, "Probendatei anlegen ...", "Create sample file..."}, // 1158
    {5998, "Datei \xFC" "berschreiben", "overwrite file"}, // 1159
    {5999, "Wollen Sie die Probendatei  vor dem Schlie\xDF" "en speichern?", "Do you want to save the sample file before close?"}, // 1160
    {6000, "Solltemperatur", "temperature set point"}, // 1161
    {6001, "Ist einen Heizung im Sensor vorhanden mittels der die folgende Solltemperatur im Sensor eingestellt werden soll?", "Is there a heater build in the sensor to reach the following temperature set point?"}, // 1162
    {6002, "keine Heizung#-1#30\xB0" "C#30#35\xB0" "C#35#40\xB0" "C#40#45\xB0" "C#45#50\xB0" "C#50#55\xB0" "C#55#60\xB0" "C#60#65\xB0" "C#65#70\xB0" "C#70", "no heater#-1#30\xB0" "C#30#35\xB0" "C#35#40\xB0" "C#40#45\xB0" "C#45#50\xB0" "C#50#55\xB0" "C#55#60\xB0" "C#60#65\xB0" "C#65#70\xB0" "C#70"}, // 1163
    {6003, "Kopftemperatur [\xB0" "C]", "sensor head temperature [\xB0" "C]"}, // 1164
    {6004, "Die Kopftemperatur entspricht ist nicht im Sollwertbereich.\r\nSoll die Messung trotzdem ausgef\xFCher werden?", "The sensor head temperature has not reached in the set point range!\r\nContinue anyway?"}, // 1165
    {6005, "Die Messkpoftemperatur konnte nicht ermittelt werden.\r\n Soll die Messung trotzdem ausgef\xFCher werden?", "The sensor head temperature was not readable.\r\nContinue anyway?"}, // 1166
    {6006, "Analogausgang zeigen", "show analog output"}, // 1167
    {6007, "Sensor zur\xFC" "cksetzen", "reset sensor"}, // 1168
    {6008, "schnell/keine Wobbelkurve", "fast/no sweep curve"}, // 1169
    {6009, "Kontrollpunkte", "validation_points"}, // 1170
    {6010, "nutze vorhandenen Filter", "use existing filter"}, // 1171
    {6100, "Messfelder vereinigen", "join measurement arrays"}, // 1172
    {6101, "Markieren Sie die Messfelder, die vereinigt werden sollen. Das erste markierte Messfeld ist die Basis, an der sich die anderen ausrichten.", "Check the measurement arrays to be joined. The first checked measurement array is the base the others align to."}, // 1173
    {6102, "Verschieben Sie die Messfelder mit der Maus an ihre Position und drehen Sie sie bei Bedarf. Danach erstellen Sie das vereinigte Messfeld.", "Move the measurement arrays with the mouse to their position and turn them if needed. Then create the joined measurement array."}, // 1174
    {6103, "Ausdehnung:", "dimension:"}, // 1175
    {6104, "Messfelder", "measurement arrays"}, // 1176
    {6105, "Vorschau", "preview"}, // 1177
    {6106, "Vereinigtes Messfeld erstellen", "create joined measurement array"}, // 1178
    {6107, "[Basis] ", "[base] "}, // 1179
    {6108, "Messfeld nicht kombinierbar", "measurement array not combinable"}, // 1180
    {6109, "Das folgende Messfeld passt nicht zur Basis und wird aus der Liste entfernt:", "The following measurement array does not fit the base and is removed from the list:"}, // 1181
    {6110, "Die Anzahl der Schichten ist verschieden.", "The number of layers differs."}, // 1182
    {6111, "Der Rasterabstand in X-Richtung ist verschieden.", "The grid step in x-direction differs."}, // 1183
    {6112, "Der Rasterabstand in Y-Richtung ist verschieden.", "The grid step in y-direction differs."}, // 1184
    {6113, "Die Messgr\xF6\xDF" "e einer Schicht ist verschieden.", "The measurand of a layer differs."}, // 1185
    {6114, "Nur Messfelder mit gleichem Aufbau k\xF6nnen vereinigt werden.", "Only measurement arrays of equal structure can be joined."}, // 1186
    {6115, "drehen ", "turn "}, // 1187
    {6116, "Vereinigt", "joined"}, // 1188
    {6117, "Geben Sie einen Namen f\xFCr das vereinigte Messfeld ein:", "Enter a name for the joined measurement array:"}, // 1189
    {6118, "Der Name darf nicht leer sein und kein '|' enthalten!", "The name must not be empty and must not contain '|'!"}, // 1190
    {6119, "Ursprung des Ergebnisses:", "origin of the result:"}, // 1191
    {6120, "links oben", "upper left"}, // 1192
    {6121, "rechts oben", "upper right"}, // 1193
    {6122, "links unten", "lower left"}, // 1194
    {6123, "rechts unten", "lower right"}, // 1195
    {6124, "Das X-Lineal ist nicht gleichm\xE4\xDFig geteilt.", "The x ruler is not evenly spaced."}, // 1196
    {6125, "Das Y-Lineal ist nicht gleichm\xE4\xDFig geteilt.", "The y ruler is not evenly spaced."}, // 1197
    {6126, "Das Messfeld kann nicht vereinigt werden:", "The measurement array cannot be joined:"}, // 1198
    {6200, "Ausgleichsgeraden f\xFCr Kalib.Kurven", "offset-curves for calib.curves"}, // 1199
    {6201, "Hier werden die Ausgleichsgeraden der Kalibrierkurven angezeigt.", "The offset lines of the calibration curves are shown here."}, // 1200
    {6202, "Die .mkp-Parameterdatei konnte an nachfolgendem Ort nicht gefunden werden:", "The .mkp-file was inpossible to find at following position:"}, // 1201
    {6203, "Wollen Sie ein anderes w\xE4hlen?", "Do want to choose an other one?"}, // 1202
    {6204, "anderes w\xE4hlen", "choose an other"}, // 1203
    {6205, "Parameterdatei-Ort", "parameter file location"}, // 1204
    {6206, "um den linken Randpunkt", "around the left edge-point"}, // 1205
    {6207, "um die Bereichsmitte", "around the range middle-point"}, // 1206
    {6208, "um den rechten Randpunkt", "around the right edge-point"}, // 1207
    {6300, "am Rand des Feldes einf\xFCgen ", "edge of the field"}, // 1208
    {6301, "Spalte rechts#Spalte links#Zeile oben#Zeile unten", "column at right#column at left#row at upper#row at down"}, // 1209
    {6302, "leere ", "insert empty"}, // 1210
    {10000, "Kelmo640#1.0.0#*#11000#6#6#11016", "Kelmo640#1.0.0#*#11000#6#6#11016"}, // 1211
    {10001, "KScan#1.0.0#*#11000#6#6#11016", "KScan#1.0.0#*#11000#6#6#11016"}, // 1212
    {10002, "*#1.0.0#1.2.4#11000#6", "*#1.0.0#1.2.4#11000#6"}, // 1213
    {10003, "PQT720#1.2.5#*#11000#6#6#11013", "PQT720#1.2.5#*#11000#6#6#11013"}, // 1214
    {10004, "HQT720#1.2.5#*#11000#6#6#11013", "HQT720#1.2.5#*#11000#6#6#11013"}, // 1215
    {10005, "*#1.2.5#*#11000#6#6#11016", "*#1.2.5#*#11000#6#6#11016"}, // 1216
    {10100, "PQT720#1.0.0#1.2.4#12000#12#2#12012#3#0#0#0", "PQT720#1.0.0#1.2.4#12000#12#2#12012#3#0#0#0"}, // 1217
    {10101, "Kelmo640#1.0.0#*#12000#12#0#0#3#0#4#0#5#0#6#0#7#0#8#0#9#0#10#0#11#0", "Kelmo640#1.0.0#*#12000#12#0#0#3#0#4#0#5#0#6#0#7#0#8#0#9#0#10#0#11#0"}, // 1218
    {10102, "KScan#1.0.0#*#12000#12#0#0#3#0#4#0#5#0#6#0#7#0#8#0#9#0#10#0#11#0", "KScan#1.0.0#*#12000#12#0#0#3#0#4#0#5#0#6#0#7#0#8#0#9#0#10#0#11#0"}, // 1219
    {10103, "*#1.0.0#1.2.4#12000#12#3#0#0#0", "*#1.0.0#1.2.4#12000#12#3#0#0#0"}, // 1220
    {10104, "KScan#1.2.5#*#12000#12#0#0#4#0#5#0#6#0#7#0#8#0#9#0#10#0#11#0", "KScan#1.2.5#*#12000#12#0#0#4#0#5#0#6#0#7#0#8#0#9#0#10#0#11#0"}, // 1221
    {10105, "PQT720#1.2.5#*#12000#12#2#12012#0#0", "PQT720#1.2.5#*#12000#12#2#12012#0#0"}, // 1222
    {10106, "HQT720#1.2.5#*#12000#12#2#12012#0#0", "HQT720#1.2.5#*#12000#12#2#12012#0#0"}, // 1223
    {10107, "*#1.2.5#1.3.0#12000#12#0#0", "*#1.2.5#1.3.0#12000#12#0#0"}, // 1224
    {10108, "*#1.3.0#*#12000#12", "*#1.3.0#*#12000#12"}, // 1225
    {10200, "Kelmo640#1.0.0#*#13000#0", "Kelmo640#1.0.0#*#13000#0"}, // 1226
    {10201, "KScan#1.0.0#*#13000#0", "KScan#1.0.0#*#13000#0"}, // 1227
    {10202, "*#1.0.0#1.2.9#13000#11#1#0#2#0", "*#1.0.0#1.2.9#13000#11#1#0#2#0"}, // 1228
    {10203, "*#1.3.0#1.4.9#13000#11", "*#1.3.0#1.4.9#13000#11"}, // 1229
    {10204, "*#1.5.0#*#13000#11#6#13011", "*#1.5.0#*#13000#11#6#13011"}, // 1230
    {10300, "Kelmo640#1.0.0#*#15000#0", "Kelmo640#1.0.0#*#15000#0"}, // 1231
    {10301, "KScan#1.0.0#*#15000#0", "KScan#1.0.0#*#15000#0"}, // 1232
    {10302, "*#1.0.0#*#15000#3", "*#1.0.0#*#15000#3"}, // 1233
    {10400, "Kelmo640#1.0.0#*#14100#9", "Kelmo640#1.0.0#*#14100#9"}, // 1234
    {10401, "KScan#1.0.0#*#14000#0", "KScan#1.0.0#*#14000#0"}, // 1235
    {10402, "*#1.0.0#1.2.4#14000#7", "*#1.0.0#1.2.4#14000#7#7#0#8#0"}, // 1236
    {10403, "*#1.2.5#1.2.9#14000#7#2#0", "*#1.2.5#1.2.9#14000#7#2#0#7#0#8#0"}, // 1237
    {10404, "PQT720#1.3.0#1.3.99#14000#7#2#0#0#14023#1#14022", "PQT720#1.3.0#1.3.99#14000#7#2#0#0#14023#1#14022"}, // 1238
    {10405, "HQT720#1.3.0#1.3.99#14000#7#2#0#0#14023#1#14022", "HQT720#1.3.0#1.3.99#14000#7#2#0#0#14023#1#14022"}, // 1239
    {10406, "*#1.3.0#1.3.99#14000#7#2#0#0#0#1#0", "*#1.3.0#1.3.99#14000#7#2#0#0#0#1#0"}, // 1240
    {10407, "KLab#1.4.0#*#14000#7#2#0#0#14023#1#14022#4#14024#5#14025", "KLab#1.4.0#*#14000#7#2#0#0#14023#1#14022#4#14024#5#14025"}, // 1241
    {10408, "PQT720#1.4.0#*#14000#7#2#0#0#14023#1#14022", "PQT720#1.4.0#*#14000#7#2#0#0#14023#1#14022"}, // 1242
    {10409, "HQT720#1.4.0#*#14000#7#2#0#0#14023#1#14022", "HQT720#1.4.0#*#14000#7#2#0#0#14023#1#14022"}, // 1243
    {10410, "*#1.4.0#*#14000#7#2#0#0#0#1#0#4#0#5#0", "*#1.4.0#*#14000#7#2#0#0#0#1#0#4#0#5#0"}, // 1244
    {10800, "KLab#1.0.0#1.4.0#18000#0", "KLab#1.0.0#1.4.0#18000#0"}, // 1245
    {10801, "KLab#1.4.1#*#18000#12", "KLab#1.4.1#*#18000#12"}, // 1246
    {10802, "*#1.0.0#*#18000#0", "*#1.0.0#*#18000#0"}, // 1247
    {10900, "NOR_VASSEN#1.0.0#*#19000#8", "NOR_VASSEN#1.0.0#*#19000#8"}, // 1248
    {10901, "Pelturo#1.0.0#*#19000#1", "Pelturo#1.0.0#*#19000#1"}, // 1249
    {10902, "ZPF1#1.0.0#*#19000#11", "ZPF1#1.0.0#*#19000#11"}, // 1250
    {10903, "4LINK#1.0.0#*#19000#6", "4LINK#1.0.0#*#19000#6"}, // 1251
    {10904, "KLab#1.0.0#*#19020#2", "KLab#1.0.0#*#19020#2"}, // 1252
    {10905, "TRK#1.0.0#*#19000#1", "TRK#1.0.0#*#19000#1"}, // 1253
    {10906, "Travscan#1.0.0#*#19090#16", "Travscan#1.0.0#*#19090#16"}, // 1254
    {10907, "KLabPrint#1.0.0#*#19020#3", "KLabPrint#1.0.0#*#19020#3"}, // 1255
    {10908, "KLabOrvik#1.0.0#*#19040#2", "KLabOrvik#1.0.0#*#19040#2"}, // 1256
    {10909, "KLabPrintT#1.0.0#*#19020#5", "KLabPrintT#1.0.0#*#19020#5"}, // 1257
    {10910, "KLabT#1.0.0#*#19020#5#2#0", "KLabT#1.0.0#*#19020#5#2#0"}, // 1258
    {10911, "ZPF8x2#1.0.0#*#19054#2", "ZPF8x2#1.0.0#*#19054#2"}, // 1259
    {10912, "Vennmast#1.0.0#*#19020#5#2#0#5#19060#6#19063#7#19065#8#19067#9#19069#10#19071#11#19073#12#19075#13#19077#14#19079#15#19081", "Vennmast#1.0.0#*#19020#5#2#0#5#19060#6#19063#7#19065#8#19067#9#19069#10#19071#11#19073#12#19075#13#19077#14#19079#15#19081"}, // 1260
    {10913, "ZPF3#1.0.0#*#19130#3", "ZPF3#1.0.0#*#19130#3"}, // 1261
    {10914, "VN#1.0.0#*#19150#24", "VN#1.0.0#*#19150#24"}, // 1262
    {11000, "11006#None_String#-1001##", "11006#None_String#-1001##"}, // 1263
    {11001, "11007#None_String#-1002##", "11007#None_String#-1002##"}, // 1264
    {11002, "11008#None_String#-1003##", "11008#None_String#-1003##"}, // 1265
    {11003, "11009#None_String#-1004##", "11009#None_String#-1004##"}, // 1266
    {11004, "11010#None_String#-1005##", "11010#None_String#-1005##"}, // 1267
    {11005, "11011#Master_Dez#0#Para_SNR#FFFFFFFF#11012#0", "11011#Master_Dez#0#Para_SNR#FFFFFFFF#11012#0"}, // 1268
    {11006, "Ger\xE4tetyp:#Typ des Ger\xE4tes, wie es sich meldet.", "device type:#Type of the device as it reports itself."}, // 1269
    {11007, "Softwareversion:#Version der Ger\xE4tesoftware.", "software version:#Version of the device software."}, // 1270
    {11008, "Parameterstrukturversion:#Version der Parameterstruktur des Ger\xE4tes; sie bestimmt die angezeigten Parameter.", "parameter structure version:#Version of the parameter structure of the device; it decides which parameters are shown."}, // 1271
    {11009, "Derivat:#Name des Ger\xE4tederivats.", "derivate:#Name of the device derivate."}, // 1272
    {11010, "Hardwareversion:#Aus dem Ger\xE4t gelesene Hardwareversion.", "hardware version:#Hardware version read from the device."}, // 1273
    {11011, "Seriennummer:#Gibt die Seriennummer des Ger\xE4tes an.", "serial no.:#Shows the serial no. of the device."}, // 1274
    {11012, "1#bis#991299999", "1#to#991299999"}, // 1275
    {11013, "11014#Master_IndexHex#10#Para_UNR#FF00#11015#11", "11014#Master_IndexHex#10#Para_UNR#FF00#11015#11"}, // 1276
    {11014, "prim\xE4rer Messgr\xF6\xDF" "enindex:#Messgr\xF6\xDF" "e, die das Ger\xE4t prim\xE4r misst (Applikatortyp).", "primary measurand index:#Measurand the device measures primarily (type of applicator)."}, // 1277
    {11015, "Feuchteindex [AK1]#11#Feuchteindex [AK2]#12#Feuchteindex [AWX]#13#Feuchteindex [AVX]#27#Feuchteindex [AYX]#28#Feuchteindex [OKTA]#29#Temperaturindex [IR] Infrarot#30#Feuchteindex [RH] Luftfeuchte#31#Feuchteindex [AQX]#32#Feuchteindex [VERA]#33#L\xE4ngenindex [ALX]#36#Feuchteindex [AZX]#37#Temperaturindex Kontakt#51#Temperaturindex radiometrisch Volumen#66#Feuchteindex [QMM]#84", "moisture index [AK1]#11#moisture index [AK2]#12#moisture index [AWX]#13#moisture index [AVX]#27#moisture index [AYX]#28#moisture index [OKTA]#29#temperature index [IR] infrared#30#moisture index [RH] air humidity#31#moisture index [AQX]#32#moisture index [VERA]#33#length index [ALX]#36#moisture index [AZX]#37#temperature index contact#51#temperature index radiometric volume#66#moisture index [QMM]#84"}, // 1278
    {11016, "11017#Master_IndexHex#10#Para_UNR#FF00#11018#01", "11017#Master_IndexHex#10#Para_UNR#FF00#11018#01"}, // 1279
    {11017, "Ausgabeformat am Bus:#Format, in dem das Ger\xE4t seine Messwerte am Bus ausgibt.", "output format on bus:#Format in which the device sends its measurement values on the bus."}, // 1280
    {11018, "Messgr\xF6\xDF" "endatensatz#9#Messgr\xF6\xDF" "envektor#35#MW-Stream16 (12|16)#45", "measurand data set#9#measurand vector#35#MW-Stream16 (12|16)#45"}, // 1281
    {11019, "Identifikation:#Angaben, an denen das Ger\xE4t erkannt wird.", "identification:#Data by which the device is recognised."}, // 1282
    {12000, "12030#Master_IndexHex#4#Para_TEMP_OFFSET#F000#12031#0", "12030#Master_IndexHex#4#Para_TEMP_OFFSET#F000#12031#0"}, // 1283
    {12001, "12032#None_Dez#-1006##", "12032#None_Dez#-1006##"}, // 1284
    {12002, "12033#Master_IndexHex#10#Para_UNR#00FF#12034#01", "12033#Master_IndexHex#10#Para_UNR#00FF#12034#01"}, // 1285
    {12003, "12036#Master_IndexHex#8#Para_BAUD_INDEX#00FF#12037#3", "12036#Master_IndexHex#8#Para_BAUD_INDEX#00FF#12037#3"}, // 1286
    {12004, "12039#Profi_IndexBit#22#Para_NUM_INPUT#0001#12038#0", "12039#Profi_IndexBit#22#Para_NUM_INPUT#0001#12038#0"}, // 1287
    {12005, "12040#Profi_IndexBit#22#Para_NUM_INPUT#0002#12038#0", "12040#Profi_IndexBit#22#Para_NUM_INPUT#0002#12038#0"}, // 1288
    {12006, "12041#Profi_IndexBit#22#Para_NUM_INPUT#0004#12038#0", "12041#Profi_IndexBit#22#Para_NUM_INPUT#0004#12038#0"}, // 1289
    {12007, "12042#Profi_IndexBit#22#Para_NUM_INPUT#0008#12038#0", "12042#Profi_IndexBit#22#Para_NUM_INPUT#0008#12038#0"}, // 1290
    {12008, "12043#Profi_IndexBit#22#Para_NUM_INPUT#0010#12038#0", "12043#Profi_IndexBit#22#Para_NUM_INPUT#0010#12038#0"}, // 1291
    {12009, "12044#Profi_IndexBit#22#Para_NUM_INPUT#0020#12038#0", "12044#Profi_IndexBit#22#Para_NUM_INPUT#0020#12038#0"}, // 1292
    {12010, "12045#Profi_IndexBit#22#Para_NUM_INPUT#0040#12038#0", "12045#Profi_IndexBit#22#Para_NUM_INPUT#0040#12038#0"}, // 1293
    {12011, "12046#Profi_IndexBit#22#Para_NUM_INPUT#0080#12038#0", "12046#Profi_IndexBit#22#Para_NUM_INPUT#0080#12038#0"}, // 1294
    {12012, "12033#Master_IndexHex#10#Para_UNR#00FF#12035#0", "12033#Master_IndexHex#10#Para_UNR#00FF#12035#0"}, // 1295
    {12030, "Messschnittstelle:#Schnittstelle, \xFC" "ber die das Ger\xE4t seine Messwerte ausgibt.", "measurement interface:#Interface through which the device sends its measurement values."}, // 1296
    {12031, "ADC-(Strom 4-20mA)#0#serielle Schnittstelle (Kundenprotokoll)#1#serielle Schnittstelle (Protokoll qel2.1)#2", "ADC-(current 4-20mA)#0#serial port (customer protocoll)#1#serial port (protocoll qel2.1)#2"}, // 1297
    {12032, "Protokollversion:#Version des Kommunikationsprotokolls des Ger\xE4tes.", "protocol version:#Version of the communication protocol of the device."}, // 1298
    {12033, "Bus-ID:#Adresse des Ger\xE4tes am Bus.", "bus id:#Address of the device on the bus."}, // 1299
    {12034, "Master 0x01#1#Master 0x02#2#Master 0x03#3#Master 0x04#4#Master 0x05#5#Master 0x06#6#Master 0x07#7#Master 0x08#8#Master 0x09#9#Master 0x0A#10#Master 0x0B#11#Master 0x0C#12#Master 0x0D#13#Master 0x0E#14", "Master 0x01#1#Master 0x02#2#Master 0x03#3#Master 0x04#4#Master 0x05#5#Master 0x06#6#Master 0x07#7#Master 0x08#8#Master 0x09#9#Master 0x0A#10#Master 0x0B#11#Master 0x0C#12#Master 0x0D#13#Master 0x0E#14"}, // 1300
    {12035, "0x10-0x1E#bis#0xE0-0xEE", "0x10-0x1E#to#0xE0-0xEE"}, // 1301
    {12036, "Baudrate:#\xDC" "bertragungsgeschwindigkeit der seriellen Schnittstelle.", "baud rate:#Transmission speed of the serial port."}, // 1302
    {12037, "1200baud#2400baud#4800baud#9600baud#14400baud#19200baud#38400baud#57600baud#115200baud", "1200baud#2400baud#4800baud#9600baud#14400baud#19200baud#38400baud#57600baud#115200baud"}, // 1303
    {12038, "als Ausgang#als Eingang", "as output#as input"}, // 1304
    {12039, "digitaler Pin 0:#Richtung des digitalen Anschlusses 0.", "digital pin 0:#Direction of the digital pin 0."}, // 1305
    {12040, "digitaler Pin 1:#Richtung des digitalen Anschlusses 1.", "digital pin 1:#Direction of the digital pin 1."}, // 1306
    {12041, "digitaler Pin 2:#Richtung des digitalen Anschlusses 2.", "digital pin 2:#Direction of the digital pin 2."}, // 1307
    {12042, "digitaler Pin 3:#Richtung des digitalen Anschlusses 3.", "digital pin 3:#Direction of the digital pin 3."}, // 1308
    {12043, "digitaler Pin 4:#Richtung des digitalen Anschlusses 4.", "digital pin 4:#Direction of the digital pin 4."}, // 1309
    {12044, "digitaler Pin 5:#Richtung des digitalen Anschlusses 5.", "digital pin 5:#Direction of the digital pin 5."}, // 1310
    {12045, "digitaler Pin 6:#Richtung des digitalen Anschlusses 6.", "digital pin 6:#Direction of the digital pin 6."}, // 1311
    {12046, "digitaler Pin 7:#Richtung des digitalen Anschlusses 7.", "digital pin 7:#Direction of the digital pin 7."}, // 1312
    {13000, "13038#Profi_String#-7#Para_FI_NAME#31##FI", "13038#Profi_String#-7#Para_FI_NAME#31##FI"}, // 1313
    {13001, "13044#Profi_IndexHex#-25#Para_FI_LANGUAGE#03FC#13045#0", "13044#Profi_IndexHex#-25#Para_FI_LANGUAGE#03FC#13045#0"}, // 1314
    {13002, "13046#Profi_IndexHex#-25#Para_FI_LANGUAGE#FC00#13047#0", "13046#Profi_IndexHex#-25#Para_FI_LANGUAGE#FC00#13047#0"}, // 1315
    {13003, "13039#Profi_IndexDez#-35#Para_FI_DIVISOR#FFFF#13040#1", "13039#Profi_IndexDez#-35#Para_FI_DIVISOR#FFFF#13040#1"}, // 1316
    {13004, "13041#Profi_String#-5#Para_FI_UNIT#31##[]", "13041#Profi_String#-5#Para_FI_UNIT#31##[]"}, // 1317
    {13005, "13042#Profi_IndexHex#-25#Para_FI_LANGUAGE#0003#13043#0", "13042#Profi_IndexHex#-25#Para_FI_LANGUAGE#0003#13043#0"}, // 1318
    {13006, "13048#Profi_IndexHex#-41#Para_FI_MESSMODE#FF00#13049#0#13200", "13048#Profi_IndexHex#-41#Para_FI_MESSMODE#FF00#13049#0#13200"}, // 1319
    {13007, "13050#User_IndexHex#-31#Para_FI_FILTER#FF00#13051#0#13207", "13050#User_IndexHex#-31#Para_FI_FILTER#FF00#13051#0#13207"}, // 1320
    {13008, "13052#User_Dez#-33#Para_FI_SOLLTEMP#FFFF#13034#400", "13052#User_Dez#-33#Para_FI_SOLLTEMP#FFFF#13034#400"}, // 1321
    {13009, "13053#Profi_IndexBit#-27#Para_FI_CURVEINFO#0001#-1#0#13020", "13053#Profi_IndexBit#-27#Para_FI_CURVEINFO#0001#-1#0#13020"}, // 1322
    {13010, "13058#Profi_Dez#-19#Para_FI_DAC_MIN#FFFF#13059#0#13022", "13058#Profi_Dez#-19#Para_FI_DAC_MIN#FFFF#13059#0#13022"}, // 1323
    {13011, "13048#Profi_IndexHex#-41#Para_FI_MESSMODE#FF00#13049#0#13220", "13048#Profi_IndexHex#-41#Para_FI_MESSMODE#FF00#13049#0#13220"}, // 1324
    {13020, "13036", "13036"}, // 1325
    {13021, "13037", "13037"}, // 1326
    {13022, "13035", "13035"}, // 1327
    {13034, "0#bis#700", "0#to#700"}, // 1328
    {13035, "13060#Profi_Dez#-17#Para_FI_DAC_RANGE#FFFF#13061#4095", "13060#Profi_Dez#-17#Para_FI_DAC_RANGE#FFFF#13061#4095"}, // 1329
    {13036, "13055#Master_IndexBit#-27#Para_FI_CURVEINFO#0002#13056#0#13021", "13055#Master_IndexBit#-27#Para_FI_CURVEINFO#0002#13056#0#13021"}, // 1330
    {13037, "13057#Master_IndexBit#-27#Para_FI_CURVEINFO#0004#13056#0", "13057#Master_IndexBit#-27#Para_FI_CURVEINFO#0004#13056#0"}, // 1331
    {13038, "Kurvenname:#Name der Kalibrierkurve (h\xF6" "chstens 31 Zeichen).", "curve name:#Name of the calibration curve (at most 31 characters)."}, // 1332
    {13039, "Divisor:#Teiler, durch den der Kurvenwert f\xFCr die Anzeige geteilt wird.", "divisor:#Divisor by which the curve value is divided for display."}, // 1333
    {13040, "1:1#1#1:10#10#1:100#100#1:1000#1000", "1:1#1#1:10#10#1:100#100#1:1000#1000"}, // 1334
    {13041, "Einheit:#Einheit der sekund\xE4ren Messgr\xF6\xDF" "e (h\xF6" "chstens 31 Zeichen).", "unit:#Unit of the secondary measurand (at most 31 characters)."}, // 1335
    {13042, "Sprache der Kurventexte:#Sprache, in der Name und Einheit der Kurve geschrieben sind.", "language of curve texts:#Language in which name and unit of the curve are written."}, // 1336
    {13043, "undefiniert#0#Englisch#1#Deutsch#2#selbstdefiniert#3", "undefined#0#English#1#German#2#self-defined#3"}, // 1337
    {13044, "sekund\xE4re Messgr\xF6\xDF" "e:#Messgr\xF6\xDF" "e, die die Kalibrierkurve ausgibt.", "secondary measurand:#Measurand the calibration curve puts out."}, // 1338
    {13045, "unbestimmt#0#Feuchteindex 12bit#1#Massenfeuchte (Feuchtegehalt [db])#2#Massenfeuchte (Feuchteanteil [wb])#3#Volumenfeuchte (Feuchtegehalt [db])#4#Temperatur [0,1\xB0" "C]#19#L\xE4nge/Abstand [mm]#24#Trockensubstanzgehalt [%]#46#Massenfeuchte [0,1%] (Feuchtegehalt [db])#48#Massenfeuchte [0,1%] (Feuchteanteil [wb])#49#Volumenfeuchte [0,1%] (Feuchtegehalt [db])#50#Trockensubstanzgehalt [0,1%]#52#L\xE4nge/Abstand [cm]#53", "undefined#0#moist.-index 12bit#1#moisture % on dry mass#2#moisture on wet mass#3#moisture on dry volume#4#temperature [0.1\xB0" "C]#19#length/distance [mm]#24#dry substance content [%]#46#moisture [0.1%] on dry base#48#moisture [0.1%] on wet base#49#moisture in volume [0.1%] on dry base#50#dry substance content [0.1%]#52#length/distance [cm]#53"}, // 1339
    {13046, "Material:#Material, f\xFCr das die Kalibrierkurve gilt.", "material:#Material the calibration curve is made for."}, // 1340
    {13047, "kein Material#0#Weichholz#1#Anhydritestrich#2#Zementestrich#3#Kalksandstein#4#Sandstein#5#Mauerziegel#6#Altziegel#7#Porenbeton#8#Mauerklinker#9#Beton C20/25#10#Beton C30/37#11#Feuchteindex#12#[unbestimmt/ mehrere Stoffe]#13", "no material#0#soft wood#1#anhy. floor#2#cement floor#3#calc. sandstone#4#sandstone#5#bricks#6#bricks old#7#porous concrete#8#clinker#9#concret C20/25#10#concret C30/37#11#Moist.-Index#12#[undefined/several materials]#13"}, // 1341
    {13048, "Messart:#Einzelwert- oder Multiwertmessung.", "measuring mode:#Single value or multi value measurement."}, // 1342
    {13049, "Einzelwertmessung#0#Multiwertmessung#1", "single value measurement#multi value measurement"}, // 1343
    {13050, "Filter:#Filter, mit dem die Messwerte gegl\xE4ttet werden.", "filter:#Filter smoothing the measurement values."}, // 1344
    {13051, "keiner#0#Mittelwert#1#Median#2#PB-Algorithmus 1#3#PB-Algorithmus 2#4", "none#0#average#1#median#2#PB algorithm 1#3#PB algorithm 2#4"}, // 1345
    {13052, "Solltemperatur [0,1\xB0" "C]:#Temperatur, auf die der Messkopf geheizt wird.", "temperature set point [0.1\xB0" "C]:#Temperature to which the sensor head is heated."}, // 1346
    {13053, "Kurvenrichtung:#Steigende oder fallende Kalibrierkurve.", "curve direction:#Rising or falling calibration curve."}, // 1347
    {13054, "steigend#0#fallend#1", "rising#0#falling#1"}, // 1348
    {13055, "logarithmischer Kanal:#Der Messkanal arbeitet logarithmisch.", "logarithmic channel:#The measuring channel works logarithmically."}, // 1349
    {13056, "nein#0#ja#1", "no#0#yes#1"}, // 1350
    {13057, "Temperaturkompensation:#Temperaturkompensation \xFC" "ber die erste Kurve.", "temperature compensation:#Temperature compensation through the first curve."}, // 1351
    {13058, "DAC-Wert f\xFCr 4 mA:#DAC-Wert, der am Analogausgang 4 mA ausgibt.", "DAC value for 4 mA:#DAC value that gives 4 mA at the analog output."}, // 1352
    {13059, "0#bis#65535", "0#to#65535"}, // 1353
    {13060, "DAC-Bereich:#Umfang des DAC-Bereichs des Analogausgangs.", "DAC range:#Extent of the DAC range of the analog output."}, // 1354
    {13061, "0#bis#65535", "0#to#65535"}, // 1355
    {13200, "13201#13202", "13201#13202"}, // 1356
    {13201, "13203#Profi_IndexHex#-41#Para_FI_MESSMODE#00FF#13204#0#13400#13401#13402#13403#13404", "13203#Profi_IndexHex#-41#Para_FI_MESSMODE#00FF#13204#0#13400#13401#13402#13403#13404"}, // 1357
    {13202, "13205#Profi_IndexHex#-41#Para_FI_MESSMODE#00FF#13206#0", "13205#Profi_IndexHex#-41#Para_FI_MESSMODE#00FF#13206#0"}, // 1358
    {13203, "Einzelfrequenzmodus:#Art der Messung bei einer Frequenz oder einem Frequenzbereich.", "single frequency mode:#Kind of measurement at one frequency or over a frequency range."}, // 1359
    {13204, "keine Messung#0#Einzelmsg. bei Messfreq.#1#period. Einzelmsg. bei Messfreq.#2#(autak) Input-getrigg. Einzelmsg. bei Messfreq.#3#Einzelmsg. bei Testfreq.#4#Einzel ADC bei Messfreq.#5#Direkt Multi-ADC 0-x#6#Indirekt Multi-ADC 0-x#7#Transmision Empf\xE4nger#8#FI @Minimum#9#(autak)FI @ Minimum#10#FI @Min.(genauer)#11#(autak)FI @ Min.(genauer)#12#Freq. @ Min.#13#(autak)Freq. @ Min.#14#Min.Zeigerl\xE4nge#15#Anstieg Min zu Luft#16#Halbwertsbreite#17", "no measurement#0#single@fixed frequency#1#period. single @fixed freq.#2#(autarchic) Input-trigg. single @fixed frequency#3#single @ test frequency#4#single ADC @ fixed freq.#5#direct multi-ADC 0-x#6#Indirect multi-ADC 0-x#7#transmision receiver#8#MI @minimum#9#(autarchic)MI @ Minimum#10#MI @min.(small steps)#11#(autarchic)MI @ min.(small steps)#12#frequ. @ min.#13#(autarchic)frequ. @ min.#14#min.pointer length#15#ascent min to air#16#width at half-height#17"}, // 1360
    {13205, "Multiwertmodus:#Art der Multiwertmessung.", "multi value mode:#Kind of the multi value measurement."}, // 1361
    {13206, "keine Messung#0#Wobbeln#1", "no measurement#0#sweep#1"}, // 1362
    {13207, "0#13208#13208#13211#13211", "0#13208#13208#13211#13211"}, // 1363
    {13208, "13209#User_Dez#-31#Para_FI_FILTER#00FF#13210#8", "13209#User_Dez#-31#Para_FI_FILTER#00FF#13210#8"}, // 1364
    {13209, "Anzahl Werte:#Anzahl der Werte, \xFC" "ber die gefiltert wird.", "number of values:#Number of values the filter works on."}, // 1365
    {13210, "1#bis#255", "1#to#255"}, // 1366
    {13211, "13212#User_IndexHex#-31#Para_FI_FILTER#00FF#13213#0", "13212#User_IndexHex#-31#Para_FI_FILTER#00FF#13213#0"}, // 1367
    {13212, "PBA-Verh\xE4ltnis:#Verh\xE4ltnis von Median zu Mittelwert des PB-Algorithmus.", "PBA ratio:#Ratio of median to average of the PB algorithm."}, // 1368
    {13213, "8:2#0#8:4#1#8:6#2#10:2#3#10:4#4#10:6#5#10:8#6#16:2#7#16:4#8#16:6#9#16:8#10#20:2#11#20:4#12#20:6#13#20:8#14#24:2#15#24:4#16#24:6#17#24:8#18#30:2#19#30:4#20#30:6#21#30:8#22", "8:2#0#8:4#1#8:6#2#10:2#3#10:4#4#10:6#5#10:8#6#16:2#7#16:4#8#16:6#9#16:8#10#20:2#11#20:4#12#20:6#13#20:8#14#24:2#15#24:4#16#24:6#17#24:8#18#30:2#19#30:4#20#30:6#21#30:8#22"}, // 1369
    {13220, "13221#13202", "13221#13202"}, // 1370
    {13221, "13203#Profi_IndexHex#-41#Para_FI_MESSMODE#00FF#13204#0#13450#13451#13452#13453#13404", "13203#Profi_IndexHex#-41#Para_FI_MESSMODE#00FF#13204#0#13450#13451#13452#13453#13404"}, // 1371
    {13400, "0#13434#13434#13434#13434#13434#13434#13434#13434#13437#13437#13437#13437#13437#13437#13437#13437#13437", "0#13434#13434#13434#13434#13434#13434#13434#13434#13437#13437#13437#13437#13437#13437#13437#13437#13437"}, // 1372
    {13401, "0#0#0#0#0#0#0#0#0#13410#13410#13410#13410#13410#13410#13410#13410#13410", "0#0#0#0#0#0#0#0#0#13410#13410#13410#13410#13410#13410#13410#13410#13410"}, // 1373
    {13402, "0#0#0#0#0#0#0#0#0#13419#13419#13419#13419#13419#13419#13419#13419#13419", "0#0#0#0#0#0#0#0#0#13419#13419#13419#13419#13419#13419#13419#13419#13419"}, // 1374
    {13403, "0#13416#13416#13416#13416#13416#13416#13416#13416#13416#13416#13416#13416#13416#13416#13416#13416#13416", "0#13416#13416#13416#13416#13416#13416#13416#13416#13416#13416#13416#13416#13416#13416#13416#13416#13416"}, // 1375
    {13404, "0#13422#13422#13422#13422#13422#13422#13422#13422#13425#13425#13425#13425#13425#13425#13425#13425#13425", "0#13422#13422#13422#13422#13422#13422#13422#13422#13425#13425#13425#13425#13425#13425#13425#13425#13425"}, // 1376
    {13410, "13411#Profi_Dez#-23##FFFF#13436#3000", "13411#Profi_Dez#-23##FFFF#13436#3000"}, // 1377
    {13411, "Stoppfrequenz:#Letzte Frequenz des gewobbelten Bereichs.", "stop frequency:#Last frequency of the swept range."}, // 1378
    {13416, "13417#Profi_IndexHex#-29#Para_FI_OP3#00FF#13418#0", "13417#Profi_IndexHex#-29#Para_FI_OP3#00FF#13418#0"}, // 1379
    {13417, "D\xE4mpfung:#D\xE4mpfung des Sendesignals.", "attenuation:#Attenuation of the sent signal."}, // 1380
    {13418, "0 dB#0#2 dB#1#4 dB#2#6 dB#3#8 dB#4#10 dB#5#12 dB#6#14 dB#7#16 dB#8#18 dB#9#20 dB#10#22 dB#11#24 dB#12#26 dB#13#28 dB#14#30 dB#15", "0 dB#0#2 dB#1#4 dB#2#6 dB#3#8 dB#4#10 dB#5#12 dB#6#14 dB#7#16 dB#8#18 dB#9#20 dB#10#22 dB#11#24 dB#12#26 dB#13#28 dB#14#30 dB#15"}, // 1381
    {13419, "13420#Profi_Dez#-21#Para_FI_OP2#FFFF#13421#10", "13420#Profi_Dez#-21#Para_FI_OP2#FFFF#13421#10"}, // 1382
    {13420, "Schrittweite:#Abstand der Frequenzen beim Wobbeln.", "step width:#Distance of the frequencies while sweeping."}, // 1383
    {13421, "1#bis#1000", "1#to#1000"}, // 1384
    {13422, "13426#Profi_Dez#-23#Para_FI_OP1#FFFF#13424#100", "13423#Profi_Dez#-23#Para_FI_OP1#FFFF#13424#100"}, // 1385
    {13423, "Periode [ms]:#Messperiode (Softwareversionen nach 2.0.1).", "period [ms]:#Measuring period (software versions after 2.0.1)."}, // 1386
    {13424, "1#bis#10000", "1#to#10000"}, // 1387
    {13425, "13423#Profi_Dez#-21#Para_FI_OP2#FFFF#13427#100", "13423#Profi_Dez#-21#Para_FI_OP2#FFFF#13427#100"}, // 1388
    {13426, "Periode [10ms]:#Messperiode (Softwareversionen bis 2.0.1).", "period [10ms]:#Measuring period (software versions up to 2.0.1)."}, // 1389
    {13427, "1#bis#65535", "1#to#65535"}, // 1390
    {13434, "13435#Profi_Dez#-15#Para_FI_FREQ#FFFF#13436#2500", "13435#Profi_Dez#-15#Para_FI_FREQ#FFFF#13436#2500"}, // 1391
    {13435, "Frequenz (unteres Band):#Messfrequenz als Frequenzindex des unteren Bandes.", "frequency (lower band):#Measuring frequency as frequency index of the lower band."}, // 1392
    {13436, "1900#bis#5000", "1900#to#5000"}, // 1393
    {13437, "13438#Profi_Dez#-15#Para_FI_FREQ#FFFF#13454#25000", "13438#Profi_Dez#-15#Para_FI_FREQ#FFFF#13454#25000"}, // 1394
    {13438, "Frequenz (oberes Band):#Messfrequenz als Frequenzindex des oberen Bandes.", "frequency (upper band):#Measuring frequency as frequency index of the upper band."}, // 1395
    {13450, "0#13461#13461#13461#13461#13461#13461#13461#13461#13462#13462#13462#13462#13462#13462#13462#13462#13462", "0#13461#13461#13461#13461#13461#13461#13461#13461#13462#13462#13462#13462#13462#13462#13462#13462#13462"}, // 1396
    {13451, "0#0#0#0#0#0#0#0#0#13464#13464#13464#13464#13464#13464#13464#13464#13464", "0#0#0#0#0#0#0#0#0#13464#13464#13464#13464#13464#13464#13464#13464#13464"}, // 1397
    {13452, "0#0#0#0#0#0#0#0#0#13466#13466#13466#13466#13466#13466#13466#13466#13466", "0#0#0#0#0#0#0#0#0#13466#13466#13466#13466#13466#13466#13466#13466#13466"}, // 1398
    {13453, "0#13416#13416#13416#13416#13416#13416#13416#13416#13416#13416#13416#13416#13416#13416#13416#13416#13416", "0#13416#13416#13416#13416#13416#13416#13416#13416#13416#13416#13416#13416#13416#13416#13416#13416#13416"}, // 1399
    {13454, "19000#bis#50000", "19000#to#50000"}, // 1400
    {13461, "13435#Profi_Dez#-15#Para_FI_FREQ#FFFF#13436#2500", "13435#Profi_Dez#-15#Para_FI_FREQ#FFFF#13436#2500"}, // 1401
    {13462, "13438#Profi_Dez#-15#Para_FI_FREQ#FFFF#13454#25000", "13438#Profi_Dez#-15#Para_FI_FREQ#FFFF#13454#25000"}, // 1402
    {13463, "Stoppfrequenz:#Letzte Frequenz des gewobbelten Bereichs (beide B\xE4nder).", "stop frequency:#Last frequency of the swept range (both bands)."}, // 1403
    {13464, "13463#Profi_Dez#-23##FFFF#13465#40000", "13463#Profi_Dez#-23##FFFF#13465#40000"}, // 1404
    {13465, "1900#bis#50000", "1900#to#50000"}, // 1405
    {13466, "13467#Profi_Dez#-21#Para_FI_OP2#FFFF#13468#10", "13467#Profi_Dez#-21#Para_FI_OP2#FFFF#13468#10"}, // 1406
    {13467, "Schrittweite:#Abstand der Frequenzen beim Wobbeln (beide B\xE4nder).", "step width:#Distance of the frequencies while sweeping (both bands)."}, // 1407
    {13468, "1#bis#1000", "1#to#1000"}, // 1408
    {14000, "14030#Profi_Dez#4#Para_TEMP_OFF#FFFF#14031#0", "14030#Profi_Dez#4#Para_TEMP_OFF#FFFF#14031#0"}, // 1409
    {14001, "14032#Profi_Dez#12#Para_TEMP_KR#FFFF#14033#100", "14032#Profi_Dez#12#Para_TEMP_KR#FFFF#14033#100"}, // 1410
    {14002, "14034#Profi_Dez#14#Para_TEMP_TN#FFFF#14035#50", "14034#Profi_Dez#14#Para_TEMP_TN#FFFF#14035#50"}, // 1411
    {14003, "14036#Profi_Dez#16#Para_CH_OFF#FFFF#14063#0", "14036#Profi_Dez#16#Para_CH_OFF#FFFF#14063#0"}, // 1412
    {14004, "14062#Master_Dez#26#Para_DAC_MUL#FFFF#14065#1000", "14062#Master_Dez#26#Para_DAC_MUL#FFFF#14065#1000"}, // 1413
    {14005, "14064#Master_Dez#28#Para_DAC_ADD#FFFF#14067#0", "14064#Master_Dez#28#Para_DAC_ADD#FFFF#14067#0"}, // 1414
    {14006, "14037#User_IndexDez#18#Para_STOFF#FFFF#-1#0", "14037#User_IndexDez#18#Para_STOFF#FFFF#-1#0"}, // 1415
    {14022, "14066#Profi_Dez#12#Para_TEMP_KR#FFFF#14067#100", "14066#Profi_Dez#12#Para_TEMP_KR#FFFF#14067#100"}, // 1416
    {14023, "14068#Profi_Dez#4#Para_TEMP_OFF#FFFF#14069#0", "14068#Profi_Dez#4#Para_TEMP_OFF#FFFF#14069#0"}, // 1417
    {14024, "14062#Master_Dez#26#Para_DAC_MUL#FFFF#14065#1000", "14062#Master_Dez#26#Para_DAC_MUL#FFFF#14065#1000"}, // 1418
    {14025, "14064#Master_Dez#28#Para_DAC_ADD#FFFF#14067#0", "14064#Master_Dez#28#Para_DAC_ADD#FFFF#14067#0"}, // 1419
    {14030, "Temperaturoffset:#Offset der Temperaturmessung.", "temperature offset:#Offset of the temperature measurement."}, // 1420
    {14031, "0#bis#65535", "0#to#65535"}, // 1421
    {14032, "Temperaturregelung Kr:#Verst\xE4rkung des Temperaturreglers.", "temperature control Kr:#Gain of the temperature controller."}, // 1422
    {14033, "0#bis#1000", "0#to#1000"}, // 1423
    {14034, "Temperaturregelung Tn:#Nachstellzeit des Temperaturreglers.", "temperature control Tn:#Reset time of the temperature controller."}, // 1424
    {14035, "0#bis#1000", "0#to#1000"}, // 1425
    {14036, "Kanaloffset:#Offset des Messkanals.", "channel offset:#Offset of the measuring channel."}, // 1426
    {14037, "Messkurve:#Kalibrierkurve, mit der das Ger\xE4t misst.", "measuring curve:#Calibration curve the device measures with."}, // 1427
    {14062, "DAC-Faktor:#Faktor f\xFCr den Analogausgang.", "DAC factor:#Factor for the analog output."}, // 1428
    {14063, "0#bis#65535", "0#to#65535"}, // 1429
    {14064, "DAC-Offset:#Offset f\xFCr den Analogausgang.", "DAC offset:#Offset for the analog output."}, // 1430
    {14065, "0#bis#65535", "0#to#65535"}, // 1431
    {14066, "Temperaturregelung Kr:#Verst\xE4rkung des Temperaturreglers des Messkopfs.", "temperature control Kr:#Gain of the temperature controller of the sensor head."}, // 1432
    {14067, "0#bis#65535", "0#to#65535"}, // 1433
    {14068, "Temperaturoffset:#Offset der Temperaturmessung des Messkopfs.", "temperature offset:#Offset of the temperature measurement of the sensor head."}, // 1434
    {14069, "0#bis#65535", "0#to#65535"}, // 1435
    {14100, "14109#User_IndexDez#30#Para_DefaultColorProfile#00FF#14110#0", "14109#User_IndexDez#30#Para_DefaultColorProfile#00FF#14110#0"}, // 1436
    {14101, "14111#User_Dez#32#Para_CycleCount#00FF#14112#1", "14111#User_Dez#32#Para_CycleCount#00FF#14112#1"}, // 1437
    {14102, "14113#User_IndexBit#34#Para_Beep#0001#14114#1", "14113#User_IndexBit#34#Para_Beep#0001#14114#1"}, // 1438
    {14103, "14115#User_IndexDez#36#Para_ShutDownTime#00FF#14116#5", "14115#User_IndexDez#36#Para_ShutDownTime#00FF#14116#5"}, // 1439
    {14104, "14117#User_IndexBit#34#Para_UseGrid#0002#14114#0", "14117#User_IndexBit#34#Para_UseGrid#0002#14114#0"}, // 1440
    {14105, "14118#User_Dez#38#Para_MaxFI_Color#FFFF#14120#4095", "14118#User_Dez#38#Para_MaxFI_Color#FFFF#14120#4095"}, // 1441
    {14106, "14119#User_Dez#40#Para_MinFI_Color#FFFF#14120#0", "14119#User_Dez#40#Para_MinFI_Color#FFFF#14120#0"}, // 1442
    {14107, "14121#User_Dez#42#Para_MaxProz_Color#FFFF#14123#100", "14121#User_Dez#42#Para_MaxProz_Color#FFFF#14123#100"}, // 1443
    {14108, "14122#User_Dez#44#Para_MinProz_Color#FFFF#14123#0", "14122#User_Dez#44#Para_MinProz_Color#FFFF#14123#0"}, // 1444
    {14109, "Standardfarbprofil:#Farbprofil, mit dem das Handger\xE4t Messfelder anzeigt.", "default color profile:#Color profile the handheld device shows measurement arrays with."}, // 1445
    {14110, "Standard#0#Blau#1#Rot#2#Gr\xFCn#3", "standard#0#blue#1#red#2#green#3"}, // 1446
    {14111, "Messzyklen:#Anzahl der Messungen je Messpunkt.", "cycle count:#Number of measurements per measuring point."}, // 1447
    {14112, "1#bis#100", "1#to#100"}, // 1448
    {14113, "Tastenton:#Ton bei jedem Tastendruck.", "key beep:#Beep at every key press."}, // 1449
    {14114, "nein#0#ja#1", "no#0#yes#1"}, // 1450
    {14115, "Abschaltzeit:#Zeit ohne Bedienung, nach der sich das Handger\xE4t abschaltet.", "shut down time:#Time without use after which the handheld device switches off."}, // 1451
    {14116, "nie#0#1 min#1#2 min#2#5 min#5#10 min#10#30 min#30", "never#0#1 min#1#2 min#2#5 min#5#10 min#10#30 min#30"}, // 1452
    {14117, "Raster anzeigen:#Raster in der Messfeldanzeige des Handger\xE4tes.", "show grid:#Grid in the measurement array display of the handheld device."}, // 1453
    {14118, "Farbgrenze FI max.:#Gr\xF6\xDFter Feuchteindex der Farbskala.", "color limit MI max.:#Largest moisture index of the color scale."}, // 1454
    {14119, "Farbgrenze FI min.:#Kleinster Feuchteindex der Farbskala.", "color limit MI min.:#Smallest moisture index of the color scale."}, // 1455
    {14120, "0#bis#4095", "0#to#4095"}, // 1456
    {14121, "Farbgrenze % max.:#Gr\xF6\xDFter Prozentwert der Farbskala.", "color limit % max.:#Largest percentage of the color scale."}, // 1457
    {14122, "Farbgrenze % min.:#Kleinster Prozentwert der Farbskala.", "color limit % min.:#Smallest percentage of the color scale."}, // 1458
    {14123, "0#bis#100", "0#to#100"}, // 1459
    {15000, "15020#Master_Dez#20#Para_CAL_SET_REVNR#FFFF#15021#1", "15020#Master_Dez#20#Para_CAL_SET_REVNR#FFFF#15021#1"}, // 1460
    {15001, "15022#None_Dez#24#Para_CAL_SET_COUNT#FFFF#15023#1", "15022#None_Dez#24#Para_CAL_SET_COUNT#FFFF#15023#1"}, // 1461
    {15002, "15024#Master_String#-1007#Para_CAL_SET_NAME#31#15025#???", "15024#Master_String#-1007#Para_CAL_SET_NAME#31#15025#???"}, // 1462
    {15020, "Revision Kalibrierkurvenset:#Revisionsnummer des Kalibrierkurvensets.", "revision of calibration set:#Revision number of the calibration set."}, // 1463
    {15021, "0#bis#65535", "0#to#65535"}, // 1464
    {15022, "Anzahl Kurven:#Anzahl der Kalibrierkurven im Ger\xE4t.", "number of curves:#Number of calibration curves in the device."}, // 1465
    {15023, "0#bis#32", "0#to#32"}, // 1466
    {15024, "Dateiname Kalibrierkurvenset:#Name der Datei (.hex), in der das Kalibrierkurvenset gespeichert wird.", "file name of calibration set:#Name of the file (.hex) the calibration set is stored in."}, // 1467
    {15025, "[Ger\xE4tetyp]_[Seriennr.]", "[device type]_[serial no.]"}, // 1468
    {18000, "18200#Master_Dez#-2016#Para_CalSekMGOffset1_1xy#FF00#18220#50#18020", "18200#Master_Dez#-2016#Para_CalSekMGOffset1_1xy#FF00#18220#50#18020"}, // 1469
    {18001, "18201#Master_Dez#-2018#Para_CalSekMGOffset2_1xy#FF00#18220#50#18021", "18201#Master_Dez#-2018#Para_CalSekMGOffset2_1xy#FF00#18220#50#18021"}, // 1470
    {18002, "18202#Master_Dez#-2020#Para_CalSekMGOffset3_1xy#FF00#18220#50#18022", "18202#Master_Dez#-2020#Para_CalSekMGOffset3_1xy#FF00#18220#50#18022"}, // 1471
    {18003, "18203#Master_Dez#-2022#Para_CalSekMGOffset4_1xy#FF00#18220#50#18023", "18203#Master_Dez#-2022#Para_CalSekMGOffset4_1xy#FF00#18220#50#18023"}, // 1472
    {18004, "18204#Master_Dez#-2024#Para_CalSekMGOffset5_1xy#FF00#18220#50#18024", "18204#Master_Dez#-2024#Para_CalSekMGOffset5_1xy#FF00#18220#50#18024"}, // 1473
    {18005, "18205#Master_Dez#-2026#Para_CalSekMGOffset6_1xy#FF00#18220#50#18025", "18205#Master_Dez#-2026#Para_CalSekMGOffset6_1xy#FF00#18220#50#18025"}, // 1474
    {18006, "18206#Master_Dez#-2028#Para_CalSekMGOffset7_1xy#FF00#18220#50#18026", "18206#Master_Dez#-2028#Para_CalSekMGOffset7_1xy#FF00#18220#50#18026"}, // 1475
    {18007, "18207#Master_Dez#-2030#Para_CalSekMGOffset8_1xy#FF00#18220#50#18027", "18207#Master_Dez#-2030#Para_CalSekMGOffset8_1xy#FF00#18220#50#18027"}, // 1476
    {18008, "18208#Master_Dez#-2032#Para_CalSekMGOffset9_1xy#FF00#18220#50#18028", "18208#Master_Dez#-2032#Para_CalSekMGOffset9_1xy#FF00#18220#50#18028"}, // 1477
    {18009, "18209#Master_Dez#-2034#Para_CalSekMGOffset10_1xy#FF00#18220#50#18029", "18209#Master_Dez#-2034#Para_CalSekMGOffset10_1xy#FF00#18220#50#18029"}, // 1478
    {18010, "18210#Master_Dez#-2036#Para_CalSekMGOffset11_1xy#FF00#18220#50#18030", "18210#Master_Dez#-2036#Para_CalSekMGOffset11_1xy#FF00#18220#50#18030"}, // 1479
    {18011, "18211#Master_Dez#-2038#Para_CalSekMGOffset12_1xy#FF00#18220#50#18031", "18211#Master_Dez#-2038#Para_CalSekMGOffset12_1xy#FF00#18220#50#18031"}, // 1480
    {18020, "18040", "18040"}, // 1481
    {18021, "18041", "18041"}, // 1482
    {18022, "18042", "18042"}, // 1483
    {18023, "18043", "18043"}, // 1484
    {18024, "18044", "18044"}, // 1485
    {18025, "18045", "18045"}, // 1486
    {18026, "18046", "18046"}, // 1487
    {18027, "18047", "18047"}, // 1488
    {18028, "18048", "18048"}, // 1489
    {18029, "18049", "18049"}, // 1490
    {18030, "18050", "18050"}, // 1491
    {18031, "18051", "18051"}, // 1492
    {18040, "18222#Master_SignedDez#-2016#Para_CalSekMGOffset1_1xy#00FF#18221#0#18060", "18222#Master_SignedDez#-2016#Para_CalSekMGOffset1_1xy#00FF#18221#0#18060"}, // 1493
    {18041, "18222#Master_SignedDez#-2018#Para_CalSekMGOffset2_1xy#00FF#18221#0#18061", "18222#Master_SignedDez#-2018#Para_CalSekMGOffset2_1xy#00FF#18221#0#18061"}, // 1494
    {18042, "18222#Master_SignedDez#-2020#Para_CalSekMGOffset3_1xy#00FF#18221#0#18062", "18222#Master_SignedDez#-2020#Para_CalSekMGOffset3_1xy#00FF#18221#0#18062"}, // 1495
    {18043, "18222#Master_SignedDez#-2022#Para_CalSekMGOffset4_1xy#00FF#18221#0#18063", "18222#Master_SignedDez#-2022#Para_CalSekMGOffset4_1xy#00FF#18221#0#18063"}, // 1496
    {18044, "18222#Master_SignedDez#-2024#Para_CalSekMGOffset5_1xy#00FF#18221#0#18064", "18222#Master_SignedDez#-2024#Para_CalSekMGOffset5_1xy#00FF#18221#0#18064"}, // 1497
    {18045, "18222#Master_SignedDez#-2026#Para_CalSekMGOffset6_1xy#00FF#18221#0#18065", "18222#Master_SignedDez#-2026#Para_CalSekMGOffset6_1xy#00FF#18221#0#18065"}, // 1498
    {18046, "18222#Master_SignedDez#-2028#Para_CalSekMGOffset7_1xy#00FF#18221#0#18066", "18222#Master_SignedDez#-2028#Para_CalSekMGOffset7_1xy#00FF#18221#0#18066"}, // 1499
    {18047, "18222#Master_SignedDez#-2030#Para_CalSekMGOffset8_1xy#00FF#18221#0#18067", "18222#Master_SignedDez#-2030#Para_CalSekMGOffset8_1xy#00FF#18221#0#18067"}, // 1500
    {18048, "18222#Master_SignedDez#-2032#Para_CalSekMGOffset9_1xy#00FF#18221#0#18068", "18222#Master_SignedDez#-2032#Para_CalSekMGOffset9_1xy#00FF#18221#0#18068"}, // 1501
    {18049, "18222#Master_SignedDez#-2034#Para_CalSekMGOffset10_1xy#00FF#18221#0#18069", "18222#Master_SignedDez#-2034#Para_CalSekMGOffset10_1xy#00FF#18221#0#18069"}, // 1502
    {18050, "18222#Master_SignedDez#-2036#Para_CalSekMGOffset11_1xy#00FF#18221#0#18070", "18222#Master_SignedDez#-2036#Para_CalSekMGOffset11_1xy#00FF#18221#0#18070"}, // 1503
    {18051, "18222#Master_SignedDez#-2038#Para_CalSekMGOffset12_1xy#00FF#18221#0#18071", "18222#Master_SignedDez#-2038#Para_CalSekMGOffset12_1xy#00FF#18221#0#18071"}, // 1504
    {18060, "18080", "18080"}, // 1505
    {18061, "18081", "18081"}, // 1506
    {18062, "18082", "18082"}, // 1507
    {18063, "18083", "18083"}, // 1508
    {18064, "18084", "18084"}, // 1509
    {18065, "18085", "18085"}, // 1510
    {18066, "18086", "18086"}, // 1511
    {18067, "18087", "18087"}, // 1512
    {18068, "18088", "18088"}, // 1513
    {18069, "18089", "18089"}, // 1514
    {18070, "18090", "18090"}, // 1515
    {18071, "18091", "18091"}, // 1516
    {18080, "18223#Master_Dez#-2017#Para_CalSekMGOffset1_2xy#FF00#18220#51#18100", "18223#Master_Dez#-2017#Para_CalSekMGOffset1_2xy#FF00#18220#51#18100"}, // 1517
    {18081, "18223#Master_Dez#-2019#Para_CalSekMGOffset2_2xy#FF00#18220#51#18101", "18223#Master_Dez#-2019#Para_CalSekMGOffset2_2xy#FF00#18220#51#18101"}, // 1518
    {18082, "18223#Master_Dez#-2021#Para_CalSekMGOffset3_2xy#FF00#18220#51#18102", "18223#Master_Dez#-2021#Para_CalSekMGOffset3_2xy#FF00#18220#51#18102"}, // 1519
    {18083, "18223#Master_Dez#-2023#Para_CalSekMGOffset4_2xy#FF00#18220#51#18103", "18223#Master_Dez#-2023#Para_CalSekMGOffset4_2xy#FF00#18220#51#18103"}, // 1520
    {18084, "18223#Master_Dez#-2025#Para_CalSekMGOffset5_2xy#FF00#18220#51#18104", "18223#Master_Dez#-2025#Para_CalSekMGOffset5_2xy#FF00#18220#51#18104"}, // 1521
    {18085, "18223#Master_Dez#-2027#Para_CalSekMGOffset6_2xy#FF00#18220#51#18105", "18223#Master_Dez#-2027#Para_CalSekMGOffset6_2xy#FF00#18220#51#18105"}, // 1522
    {18086, "18223#Master_Dez#-2029#Para_CalSekMGOffset7_2xy#FF00#18220#51#18106", "18223#Master_Dez#-2029#Para_CalSekMGOffset7_2xy#FF00#18220#51#18106"}, // 1523
    {18087, "18223#Master_Dez#-2031#Para_CalSekMGOffset8_2xy#FF00#18220#51#18107", "18223#Master_Dez#-2031#Para_CalSekMGOffset8_2xy#FF00#18220#51#18107"}, // 1524
    {18088, "18223#Master_Dez#-2033#Para_CalSekMGOffset9_2xy#FF00#18220#51#18108", "18223#Master_Dez#-2033#Para_CalSekMGOffset9_2xy#FF00#18220#51#18108"}, // 1525
    {18089, "18223#Master_Dez#-2035#Para_CalSekMGOffset10_2xy#FF00#18220#51#18109", "18223#Master_Dez#-2035#Para_CalSekMGOffset10_2xy#FF00#18220#51#18109"}, // 1526
    {18090, "18223#Master_Dez#-2037#Para_CalSekMGOffset11_2xy#FF00#18220#51#18110", "18223#Master_Dez#-2037#Para_CalSekMGOffset11_2xy#FF00#18220#51#18110"}, // 1527
    {18091, "18223#Master_Dez#-2039#Para_CalSekMGOffset12_2xy#FF00#18220#51#18111", "18223#Master_Dez#-2039#Para_CalSekMGOffset12_2xy#FF00#18220#51#18111"}, // 1528
    {18100, "18120", "18120"}, // 1529
    {18101, "18121", "18121"}, // 1530
    {18102, "18122", "18122"}, // 1531
    {18103, "18123", "18123"}, // 1532
    {18104, "18124", "18124"}, // 1533
    {18105, "18125", "18125"}, // 1534
    {18106, "18126", "18126"}, // 1535
    {18107, "18127", "18127"}, // 1536
    {18108, "18128", "18128"}, // 1537
    {18109, "18129", "18129"}, // 1538
    {18110, "18130", "18130"}, // 1539
    {18111, "18131", "18131"}, // 1540
    {18120, "18224#Master_SignedDez#-2017#Para_CalSekMGOffset1_2xy#00FF#18221#0", "18224#Master_SignedDez#-2017#Para_CalSekMGOffset1_2xy#00FF#18221#0"}, // 1541
    {18121, "18224#Master_SignedDez#-2019#Para_CalSekMGOffset2_2xy#00FF#18221#0", "18224#Master_SignedDez#-2019#Para_CalSekMGOffset2_2xy#00FF#18221#0"}, // 1542
    {18122, "18224#Master_SignedDez#-2021#Para_CalSekMGOffset3_2xy#00FF#18221#0", "18224#Master_SignedDez#-2021#Para_CalSekMGOffset3_2xy#00FF#18221#0"}, // 1543
    {18123, "18224#Master_SignedDez#-2023#Para_CalSekMGOffset4_2xy#00FF#18221#0", "18224#Master_SignedDez#-2023#Para_CalSekMGOffset4_2xy#00FF#18221#0"}, // 1544
    {18124, "18224#Master_SignedDez#-2025#Para_CalSekMGOffset5_2xy#00FF#18221#0", "18224#Master_SignedDez#-2025#Para_CalSekMGOffset5_2xy#00FF#18221#0"}, // 1545
    {18125, "18224#Master_SignedDez#-2027#Para_CalSekMGOffset6_2xy#00FF#18221#0", "18224#Master_SignedDez#-2027#Para_CalSekMGOffset6_2xy#00FF#18221#0"}, // 1546
    {18126, "18224#Master_SignedDez#-2029#Para_CalSekMGOffset7_2xy#00FF#18221#0", "18224#Master_SignedDez#-2029#Para_CalSekMGOffset7_2xy#00FF#18221#0"}, // 1547
    {18127, "18224#Master_SignedDez#-2031#Para_CalSekMGOffset8_2xy#00FF#18221#0", "18224#Master_SignedDez#-2031#Para_CalSekMGOffset8_2xy#00FF#18221#0"}, // 1548
    {18128, "18224#Master_SignedDez#-2033#Para_CalSekMGOffset9_2xy#00FF#18221#0", "18224#Master_SignedDez#-2033#Para_CalSekMGOffset9_2xy#00FF#18221#0"}, // 1549
    {18129, "18224#Master_SignedDez#-2035#Para_CalSekMGOffset10_2xy#00FF#18221#0", "18224#Master_SignedDez#-2035#Para_CalSekMGOffset10_2xy#00FF#18221#0"}, // 1550
    {18130, "18224#Master_SignedDez#-2037#Para_CalSekMGOffset11_2xy#00FF#18221#0", "18224#Master_SignedDez#-2037#Para_CalSekMGOffset11_2xy#00FF#18221#0"}, // 1551
    {18131, "18224#Master_SignedDez#-2039#Para_CalSekMGOffset12_2xy#00FF#18221#0", "18224#Master_SignedDez#-2039#Para_CalSekMGOffset12_2xy#00FF#18221#0"}, // 1552
    {18200, "Kurve 1: x1 [%]:#Erster Punkt der Ausgleichsgeraden der Kurve 1 in Prozent des Bereichs.", "curve 1: x1 [%]:#First point of the offset line of curve 1 in percent of the range."}, // 1553
    {18201, "Kurve 2: x1 [%]:#Erster Punkt der Ausgleichsgeraden der Kurve 2 in Prozent des Bereichs.", "curve 2: x1 [%]:#First point of the offset line of curve 2 in percent of the range."}, // 1554
    {18202, "Kurve 3: x1 [%]:#Erster Punkt der Ausgleichsgeraden der Kurve 3 in Prozent des Bereichs.", "curve 3: x1 [%]:#First point of the offset line of curve 3 in percent of the range."}, // 1555
    {18203, "Kurve 4: x1 [%]:#Erster Punkt der Ausgleichsgeraden der Kurve 4 in Prozent des Bereichs.", "curve 4: x1 [%]:#First point of the offset line of curve 4 in percent of the range."}, // 1556
    {18204, "Kurve 5: x1 [%]:#Erster Punkt der Ausgleichsgeraden der Kurve 5 in Prozent des Bereichs.", "curve 5: x1 [%]:#First point of the offset line of curve 5 in percent of the range."}, // 1557
    {18205, "Kurve 6: x1 [%]:#Erster Punkt der Ausgleichsgeraden der Kurve 6 in Prozent des Bereichs.", "curve 6: x1 [%]:#First point of the offset line of curve 6 in percent of the range."}, // 1558
    {18206, "Kurve 7: x1 [%]:#Erster Punkt der Ausgleichsgeraden der Kurve 7 in Prozent des Bereichs.", "curve 7: x1 [%]:#First point of the offset line of curve 7 in percent of the range."}, // 1559
    {18207, "Kurve 8: x1 [%]:#Erster Punkt der Ausgleichsgeraden der Kurve 8 in Prozent des Bereichs.", "curve 8: x1 [%]:#First point of the offset line of curve 8 in percent of the range."}, // 1560
    {18208, "Kurve 9: x1 [%]:#Erster Punkt der Ausgleichsgeraden der Kurve 9 in Prozent des Bereichs.", "curve 9: x1 [%]:#First point of the offset line of curve 9 in percent of the range."}, // 1561
    {18209, "Kurve 10: x1 [%]:#Erster Punkt der Ausgleichsgeraden der Kurve 10 in Prozent des Bereichs.", "curve 10: x1 [%]:#First point of the offset line of curve 10 in percent of the range."}, // 1562
    {18210, "Kurve 11: x1 [%]:#Erster Punkt der Ausgleichsgeraden der Kurve 11 in Prozent des Bereichs.", "curve 11: x1 [%]:#First point of the offset line of curve 11 in percent of the range."}, // 1563
    {18211, "Kurve 12: x1 [%]:#Erster Punkt der Ausgleichsgeraden der Kurve 12 in Prozent des Bereichs.", "curve 12: x1 [%]:#First point of the offset line of curve 12 in percent of the range."}, // 1564
    {18220, "0#bis#100", "0#to#100"}, // 1565
    {18221, "-95#bis#95", "-95#to#95"}, // 1566
    {18222, "Delta x1:#Verschiebung am ersten Punkt der Ausgleichsgeraden.", "delta x1:#Shift at the first point of the offset line."}, // 1567
    {18223, "x2 [%]:#Zweiter Punkt der Ausgleichsgeraden in Prozent des Bereichs.", "x2 [%]:#Second point of the offset line in percent of the range."}, // 1568
    {18224, "Delta x2:#Verschiebung am zweiten Punkt der Ausgleichsgeraden.", "delta x2:#Shift at the second point of the offset line."}, // 1569
    {19000, "19011#Profi_SignedDez#-2000#Para_Offset Empf.#FFFF", "19011#Profi_SignedDez#-2000#Para_Offset Empf.#FFFF"}, // 1570
    {19001, "19012#Profi_SignedDez#-2001#Para_Faktor a#FFFF", "19012#Profi_SignedDez#-2001#Para_Faktor a#FFFF"}, // 1571
    {19002, "19013#Profi_Dez#-2002#Para_Divisor b#FFFF", "19013#Profi_Dez#-2002#Para_Divisor b#FFFF"}, // 1572
    {19003, "19014#Profi_SignedDez#-2003#Para_Summand c#FFFF", "19014#Profi_SignedDez#-2003#Para_Summand c#FFFF"}, // 1573
    {19004, "19015#Profi_SignedDez#-2004#Para_obere Schranke#FFFF", "19015#Profi_SignedDez#-2004#Para_obere Schranke#FFFF"}, // 1574
    {19005, "19016#Profi_SignedDez#-2005#Para_untere Schranke#FFFF", "19016#Profi_SignedDez#-2005#Para_untere Schranke#FFFF"}, // 1575
    {19006, "19017#Profi_Dez#-2006#Para_var6#FFFF", "19017#Profi_Dez#-2006#Para_var6#FFFF"}, // 1576
    {19007, "19017#Profi_Dez#-2007#Para_var7#FFFF", "19017#Profi_Dez#-2007#Para_var7#FFFF"}, // 1577
    {19008, "11009#None_String#-1004##", "11009#None_String#-1004##"}, // 1578
    {19009, "11007#None_String#-1002##", "11007#None_String#-1002##"}, // 1579
    {19010, "11010#None_String#-1005##", "11010#None_String#-1005##"}, // 1580
    {19011, "Offset Empf\xE4nger:#Offset des Empfangssignals.", "receiver offset:#Offset of the received signal."}, // 1581
    {19012, "Faktor a:#Faktor a der Ausgabeformel y = a(x/b)+c.", "factor a:#Factor a of the output formula y = a(x/b)+c."}, // 1582
    {19013, "Divisor b:#Divisor b der Ausgabeformel y = a(x/b)+c.", "divisor b:#Divisor b of the output formula y = a(x/b)+c."}, // 1583
    {19014, "Summand c:#Summand c der Ausgabeformel y = a(x/b)+c.", "summand c:#Summand c of the output formula y = a(x/b)+c."}, // 1584
    {19015, "obere Schranke:#Obere Grenze des Ausgabewertes.", "upper limit:#Upper limit of the output value."}, // 1585
    {19016, "untere Schranke:#Untere Grenze des Ausgabewertes.", "lower limit:#Lower limit of the output value."}, // 1586
    {19017, "Variable:#Freie Variable des Derivats.", "variable:#Free variable of the derivate."}, // 1587
    {19020, "19030#Profi_Dez#-2000#Para_Messzyklus(1-9)#FFFF#19031#1", "19030#Profi_Dez#-2000#PARA_Messzyklus(1-9)#FFFF#19031#1"}, // 1588
    {19021, "19032#Profi_IndexDez#-2001#Para_Mittelungstyp#FFFF#19033#0", "19032#Profi_IndexDez#-2001#PARA_Mittelungstyp#FFFF#19033#0"}, // 1589
    {19022, "19035#Profi_IndexDez#-2002#Para_Barcode#FFFF#19034#0", "19035#Profi_IndexDez#-2002#Para_Barcode#FFFF#19034#0"}, // 1590
    {19023, "19050#Profi_Dez#-2003#Para_TaraStart#FFFF#19052#1", "19050#Profi_Dez#-2003#Para_TaraStart#FFFF#19052#1"}, // 1591
    {19024, "19051#Profi_Dez#-2004#Para_TaraStop#FFFF#19052#10", "19051#Profi_Dez#-2004#Para_TaraStop#FFFF#19052#10"}, // 1592
    {19030, "Messzyklen:#Anzahl der Messzyklen je Messung.", "measuring cycles:#Number of measuring cycles per measurement."}, // 1593
    {19031, "1#bis#9", "1#to#9"}, // 1594
    {19032, "Mittelungstyp:#Art der Mittelung \xFC" "ber die Messzyklen.", "averaging type:#Kind of averaging over the measuring cycles."}, // 1595
    {19033, "Mittelwert#0#Median#1#gleitender Mittelwert#2", "average#0#median#1#floating average#2"}, // 1596
    {19034, "aus#0#ein#1", "off#0#on#1"}, // 1597
    {19035, "Barcodeleser:#Barcodeleser am Ger\xE4t verwenden.", "barcode reader:#Use the barcode reader of the device."}, // 1598
    {19036, "1#bis#30", "1#to#30"}, // 1599
    {19040, "19030#Profi_Dez#-2000#Para_Messzyklus(1-30)#FFFF#19036#1", "19030#Profi_Dez#-2000#PARA_Messzyklus(1-30)#FFFF#19036#1"}, // 1600
    {19041, "19032#Profi_IndexDez#-2001#Para_Mittelungstyp#FFFF#19033#0", "19032#Profi_IndexDez#-2001#PARA_Mittelungstyp#FFFF#19033#0"}, // 1601
    {19050, "Tara Start:#Erste Messung der Tarierung.", "tare start:#First measurement of the taring."}, // 1602
    {19051, "Tara Stopp:#Letzte Messung der Tarierung.", "tare stop:#Last measurement of the taring."}, // 1603
    {19052, "1#bis#1000", "1#to#1000"}, // 1604
    {19054, "19056#Profi_Dez#-2000#Para_Abstand#FFFF#19057#100", "19056#Profi_Dez#-2000#Para_Abstand#FFFF#19057#100"}, // 1605
    {19055, "19058#None_String#-1004##", "19058#None_String#-1004##"}, // 1606
    {19056, "Abstand [mm]:#Abstand der Messk\xF6pfe.", "distance [mm]:#Distance of the sensor heads."}, // 1607
    {19057, "0#bis#65535", "0#to#65535"}, // 1608
    {19058, "Derivat:#Name des Ger\xE4tederivats.", "derivate:#Name of the device derivate."}, // 1609
    {19059, "Kurvenzuordnung:#Zuordnung der Kalibrierkurven zu den Messk\xF6pfen.", "curve assignment:#Assignment of the calibration curves to the sensor heads."}, // 1610
    {19060, "19061#Profi_IndexDez#-2005#Para_Curve1toHead#00FF#19062#0", "19061#Profi_IndexDez#-2005#Para_Curve1toHead#00FF#19062#0"}, // 1611
    {19061, "Kurve 1 an Messkopf:#Messkopf, dem die Kalibrierkurve 1 zugeordnet ist.", "curve 1 at sensor head:#Sensor head the calibration curve 1 is assigned to."}, // 1612
    {19062, "keiner#0#Messkopf 1#1#Messkopf 2#2#Messkopf 3#3#Messkopf 4#4#Messkopf 5#5#Messkopf 6#6#Messkopf 7#7#Messkopf 8#8", "none#0#sensor head 1#1#sensor head 2#2#sensor head 3#3#sensor head 4#4#sensor head 5#5#sensor head 6#6#sensor head 7#7#sensor head 8#8"}, // 1613
    {19063, "19064#Profi_IndexDez#-2006#Para_Curve2toHead#00FF#19062#0", "19064#Profi_IndexDez#-2006#Para_Curve2toHead#00FF#19062#0"}, // 1614
    {19064, "Kurve 2 an Messkopf:#Messkopf, dem die Kalibrierkurve 2 zugeordnet ist.", "curve 2 at sensor head:#Sensor head the calibration curve 2 is assigned to."}, // 1615
    {19065, "19066#Profi_IndexDez#-2007#Para_Curve3toHead#00FF#19062#0", "19066#Profi_IndexDez#-2007#Para_Curve3toHead#00FF#19062#0"}, // 1616
    {19066, "Kurve 3 an Messkopf:#Messkopf, dem die Kalibrierkurve 3 zugeordnet ist.", "curve 3 at sensor head:#Sensor head the calibration curve 3 is assigned to."}, // 1617
    {19067, "19068#Profi_IndexDez#-2008#Para_Curve4toHead#00FF#19062#0", "19068#Profi_IndexDez#-2008#Para_Curve4toHead#00FF#19062#0"}, // 1618
    {19068, "Kurve 4 an Messkopf:#Messkopf, dem die Kalibrierkurve 4 zugeordnet ist.", "curve 4 at sensor head:#Sensor head the calibration curve 4 is assigned to."}, // 1619
    {19069, "19070#Profi_IndexDez#-2009#Para_Curve5toHead#00FF#19062#0", "19070#Profi_IndexDez#-2009#Para_Curve5toHead#00FF#19062#0"}, // 1620
    {19070, "Kurve 5 an Messkopf:#Messkopf, dem die Kalibrierkurve 5 zugeordnet ist.", "curve 5 at sensor head:#Sensor head the calibration curve 5 is assigned to."}, // 1621
    {19071, "19072#Profi_IndexDez#-2010#Para_Curve6toHead#00FF#19062#0", "19072#Profi_IndexDez#-2010#Para_Curve6toHead#00FF#19062#0"}, // 1622
    {19072, "Kurve 6 an Messkopf:#Messkopf, dem die Kalibrierkurve 6 zugeordnet ist.", "curve 6 at sensor head:#Sensor head the calibration curve 6 is assigned to."}, // 1623
    {19073, "19074#Profi_IndexDez#-2011#Para_Curve7toHead#00FF#19062#0", "19074#Profi_IndexDez#-2011#Para_Curve7toHead#00FF#19062#0"}, // 1624
    {19074, "Kurve 7 an Messkopf:#Messkopf, dem die Kalibrierkurve 7 zugeordnet ist.", "curve 7 at sensor head:#Sensor head the calibration curve 7 is assigned to."}, // 1625
    {19075, "19076#Profi_IndexDez#-2012#Para_Curve8toHead#00FF#19062#0", "19076#Profi_IndexDez#-2012#Para_Curve8toHead#00FF#19062#0"}, // 1626
    {19076, "Kurve 8 an Messkopf:#Messkopf, dem die Kalibrierkurve 8 zugeordnet ist.", "curve 8 at sensor head:#Sensor head the calibration curve 8 is assigned to."}, // 1627
    {19077, "19078#Profi_IndexDez#-2013#Para_Curve9toHead#00FF#19062#0", "19078#Profi_IndexDez#-2013#Para_Curve9toHead#00FF#19062#0"}, // 1628
    {19078, "Kurve 9 an Messkopf:#Messkopf, dem die Kalibrierkurve 9 zugeordnet ist.", "curve 9 at sensor head:#Sensor head the calibration curve 9 is assigned to."}, // 1629
    {19079, "19080#Profi_IndexDez#-2014#Para_Curve10toHead#00FF#19062#0", "19080#Profi_IndexDez#-2014#Para_Curve10toHead#00FF#19062#0"}, // 1630
    {19080, "Kurve 10 an Messkopf:#Messkopf, dem die Kalibrierkurve 10 zugeordnet ist.", "curve 10 at sensor head:#Sensor head the calibration curve 10 is assigned to."}, // 1631
    {19081, "19082#Profi_IndexDez#-2015#Para_Curve11toHead#00FF#19062#0", "19082#Profi_IndexDez#-2015#Para_Curve11toHead#00FF#19062#0"}, // 1632
    {19082, "Kurve 11 an Messkopf:#Messkopf, dem die Kalibrierkurve 11 zugeordnet ist.", "curve 11 at sensor head:#Sensor head the calibration curve 11 is assigned to."}, // 1633
    {19090, "19106#Profi_IndexDez#-2000#Para_RunMode#00FF#19107#0", "19106#Profi_IndexDez#-2000#Para_RunMode#00FF#19107#0"}, // 1634
    {19091, "19108#None_Dez#-2001#Para_BatteryState#FFFF", "19108#None_Dez#-2001#Para_BatteryState#FFFF"}, // 1635
    {19092, "19109#Profi_Dez#-2002#Para_BatteryCapacity#FFFF#19121#2000", "19109#Profi_Dez#-2002#Para_BatteryCapacity#FFFF#19121#2000"}, // 1636
    {19093, "19110#Profi_IndexDez#-2003#Para_MGIdxPort1#00FF#19113#11", "19110#Profi_IndexDez#-2003#Para_MGIdxPort1#00FF#19113#11"}, // 1637
    {19094, "19111#Profi_IndexDez#-2004#Para_MGIdxPort2#00FF#19113#11", "19111#Profi_IndexDez#-2004#Para_MGIdxPort2#00FF#19113#11"}, // 1638
    {19095, "19112#Profi_IndexDez#-2005#Para_MGIdxPort3#00FF#19113#11", "19112#Profi_IndexDez#-2005#Para_MGIdxPort3#00FF#19113#11"}, // 1639
    {19096, "19114#Profi_Dez#-2006#Para_Raster#FFFF#19122#10", "19114#Profi_Dez#-2006#Para_Raster#FFFF#19122#10"}, // 1640
    {19097, "19115#None_Dez#-2007#Para_Position#FFFF", "19115#None_Dez#-2007#Para_Position#FFFF"}, // 1641
    {19098, "19116#None_Dez#-2008#Para_SNr1#FFFFFFFF#19116#0", "19116#None_Dez#-2008#Para_SNr1#FFFFFFFF#19116#0"}, // 1642
    {19099, "19116#None_Dez#-2008#Para_SNr1#FFFFFFFF#19116#0", "19116#None_Dez#-2008#Para_SNr1#FFFFFFFF#19116#0"}, // 1643
    {19100, "19117#None_Dez#-2010#Para_SNr2#FFFFFFFF#19117#0", "19117#None_Dez#-2010#Para_SNr2#FFFFFFFF#19117#0"}, // 1644
    {19101, "19117#None_Dez#-2010#Para_SNr2#FFFFFFFF#19117#0", "19117#None_Dez#-2010#Para_SNr2#FFFFFFFF#19117#0"}, // 1645
    {19102, "19118#None_Dez#-2012#Para_SNr3#FFFFFFFF#19118#0", "19118#None_Dez#-2012#Para_SNr3#FFFFFFFF#19118#0"}, // 1646
    {19103, "19118#None_Dez#-2012#Para_SNr3#FFFFFFFF#19118#0", "19118#None_Dez#-2012#Para_SNr3#FFFFFFFF#19118#0"}, // 1647
    {19104, "19119#Profi_Dez#-2014#Para_IncrPerRotation#FFFF#19121#1000", "19119#Profi_Dez#-2014#Para_IncrPerRotation#FFFF#19121#1000"}, // 1648
    {19105, "19120#Profi_Dez#-2015#Para_RadUmpfang#FFFF#19121#500", "19120#Profi_Dez#-2015#Para_RadUmpfang#FFFF#19121#500"}, // 1649
    {19106, "Betriebsart:#Betriebsart des Scanners.", "run mode:#Run mode of the scanner."}, // 1650
    {19107, "Stopp#0#Einzelmessung#1#Scannen#2", "stop#0#single measurement#1#scanning#2"}, // 1651
    {19108, "Batteriezustand:#Ladezustand der Batterie.", "battery state:#Charge state of the battery."}, // 1652
    {19109, "Batteriekapazit\xE4t [mAh]:#Nennkapazit\xE4t der Batterie.", "battery capacity [mAh]:#Rated capacity of the battery."}, // 1653
    {19110, "Messgr\xF6\xDF" "e Port 1:#Messgr\xF6\xDF" "enindex des Sensors an Port 1.", "measurand port 1:#Measurand index of the sensor at port 1."}, // 1654
    {19111, "Messgr\xF6\xDF" "e Port 2:#Messgr\xF6\xDF" "enindex des Sensors an Port 2.", "measurand port 2:#Measurand index of the sensor at port 2."}, // 1655
    {19112, "Messgr\xF6\xDF" "e Port 3:#Messgr\xF6\xDF" "enindex des Sensors an Port 3.", "measurand port 3:#Measurand index of the sensor at port 3."}, // 1656
    {19113, "kein Sensor#0#Feuchteindex [AK1]#11#Feuchteindex [AK2]#12#Feuchteindex [AWX]#13#Temperaturindex [IR] Infrarot#30#L\xE4ngenindex [ALX]#36#Temperaturindex Kontakt#51", "no sensor#0#moisture index [AK1]#11#moisture index [AK2]#12#moisture index [AWX]#13#temperature index [IR] infrared#30#length index [ALX]#36#temperature index contact#51"}, // 1657
    {19114, "Raster [mm]:#Abstand der Messpunkte beim Scannen.", "grid [mm]:#Distance of the measuring points while scanning."}, // 1658
    {19115, "Position [mm]:#Aktuelle Position des Scanners.", "position [mm]:#Current position of the scanner."}, // 1659
    {19116, "Seriennummer Port 1:#Seriennummer des Sensors an Port 1.", "serial no. port 1:#Serial number of the sensor at port 1."}, // 1660
    {19117, "Seriennummer Port 2:#Seriennummer des Sensors an Port 2.", "serial no. port 2:#Serial number of the sensor at port 2."}, // 1661
    {19118, "Seriennummer Port 3:#Seriennummer des Sensors an Port 3.", "serial no. port 3:#Serial number of the sensor at port 3."}, // 1662
    {19119, "Inkremente je Umdrehung:#Anzahl der Weggeberinkremente je Radumdrehung.", "increments per rotation:#Number of encoder increments per wheel rotation."}, // 1663
    {19120, "Radumfang [mm]:#Umfang des Messrades.", "wheel circumference [mm]:#Circumference of the measuring wheel."}, // 1664
    {19121, "1#bis#65535", "1#to#65535"}, // 1665
    {19122, "1#bis#1000", "1#to#1000"}, // 1666
    {19130, "19135#Profi_Dez#-2000#Para_DistRowsInModul#FFFF#19139#100", "19135#Profi_Dez#-2000#Para_DistRowsInModul#FFFF#19139#100"}, // 1667
    {19131, "19136#Profi_Dez#-2001#Para_DistModulToZero#FFFF#19139#0", "19136#Profi_Dez#-2001#Para_DistModulToZero#FFFF#19139#0"}, // 1668
    {19132, "19137#Profi_IndexDez#-2002#Para_MountPosition#00FF#19138#0", "19137#Profi_IndexDez#-2002#Para_MountPosition#00FF#19138#0"}, // 1669
    {19135, "Abstand der Reihen im Modul [mm]:#Abstand der Sensorreihen innerhalb eines Moduls.", "distance of rows in module [mm]:#Distance of the sensor rows inside a module."}, // 1670
    {19136, "Abstand Modul zu Nullpunkt [mm]:#Abstand des Moduls vom Nullpunkt.", "distance module to zero [mm]:#Distance of the module from the zero point."}, // 1671
    {19137, "Einbaulage:#Lage, in der das Modul eingebaut ist.", "mounting position:#Position in which the module is mounted."}, // 1672
    {19138, "links#0#rechts#1#oben#2#unten#3", "left#0#right#1#top#2#bottom#3"}, // 1673
    {19139, "0#bis#10000", "0#to#10000"}, // 1674
    {19140, "Modulgeometrie:#Ma\xDF" "e und Lage des Messmoduls.", "module geometry:#Dimensions and position of the measuring module."}, // 1675
    {19150, "19193#Profi_SignedDez#-2016#Para_TempKomp1Factor#FFFF#19203#0", "19193#Profi_SignedDez#-2016#Para_TempKomp1Factor#FFFF#19203#0"}, // 1676
    {19151, "19194#Profi_Dez#-2017#Para_TempKomp1Divisor#FFFF#19204#1", "19194#Profi_Dez#-2017#Para_TempKomp1Divisor#FFFF#19204#1"}, // 1677
    {19152, "19195#Profi_SignedDez#-2018#Para_TempKomp1Offset#FFFF#19205#0", "19195#Profi_SignedDez#-2018#Para_TempKomp1Offset#FFFF#19205#0"}, // 1678
    {19153, "19196#Profi_SignedDez#-2019#Para_TempKomp2Factor#FFFF#19203#0", "19196#Profi_SignedDez#-2019#Para_TempKomp2Factor#FFFF#19203#0"}, // 1679
    {19154, "19194#Profi_Dez#-2020#Para_TempKomp2Divisor#FFFF#19204#1", "19194#Profi_Dez#-2020#Para_TempKomp2Divisor#FFFF#19204#1"}, // 1680
    {19155, "19195#Profi_SignedDez#-2021#Para_TempKomp2Offset#FFFF#19205#0", "19195#Profi_SignedDez#-2021#Para_TempKomp2Offset#FFFF#19205#0"}, // 1681
    {19156, "19197#Profi_SignedDez#-2022#Para_TempKomp3Factor#FFFF#19203#0", "19197#Profi_SignedDez#-2022#Para_TempKomp3Factor#FFFF#19203#0"}, // 1682
    {19157, "19194#Profi_Dez#-2023#Para_TempKomp3Divisor#FFFF#19204#1", "19194#Profi_Dez#-2023#Para_TempKomp3Divisor#FFFF#19204#1"}, // 1683
    {19158, "19195#Profi_SignedDez#-2024#Para_TempKomp3Offset#FFFF#19205#0", "19195#Profi_SignedDez#-2024#Para_TempKomp3Offset#FFFF#19205#0"}, // 1684
    {19159, "19198#Profi_SignedDez#-2025#Para_TempKomp4Factor#FFFF#19203#0", "19198#Profi_SignedDez#-2025#Para_TempKomp4Factor#FFFF#19203#0"}, // 1685
    {19160, "19194#Profi_Dez#-2026#Para_TempKomp4Divisor#FFFF#19204#1", "19194#Profi_Dez#-2026#Para_TempKomp4Divisor#FFFF#19204#1"}, // 1686
    {19161, "19195#Profi_SignedDez#-2027#Para_TempKomp4Offset#FFFF#19205#0", "19195#Profi_SignedDez#-2027#Para_TempKomp4Offset#FFFF#19205#0"}, // 1687
    {19162, "19199#Profi_SignedDez#-2028#Para_TempKomp5Factor#FFFF#19203#0", "19199#Profi_SignedDez#-2028#Para_TempKomp5Factor#FFFF#19203#0"}, // 1688
    {19163, "19194#Profi_Dez#-2029#Para_TempKomp5Divisor#FFFF#19204#1", "19194#Profi_Dez#-2029#Para_TempKomp5Divisor#FFFF#19204#1"}, // 1689
    {19164, "19195#Profi_SignedDez#-2030#Para_TempKomp5Offset#FFFF#19205#0", "19195#Profi_SignedDez#-2030#Para_TempKomp5Offset#FFFF#19205#0"}, // 1690
    {19165, "19200#Profi_SignedDez#-2031#Para_TempKomp6Factor#FFFF#19203#0", "19200#Profi_SignedDez#-2031#Para_TempKomp6Factor#FFFF#19203#0"}, // 1691
    {19166, "19194#Profi_Dez#-2032#Para_TempKomp6Divisor#FFFF#19204#1", "19194#Profi_Dez#-2032#Para_TempKomp6Divisor#FFFF#19204#1"}, // 1692
    {19167, "19195#Profi_SignedDez#-2033#Para_TempKomp6Offset#FFFF#19205#0", "19195#Profi_SignedDez#-2033#Para_TempKomp6Offset#FFFF#19205#0"}, // 1693
    {19168, "19201#Profi_SignedDez#-2034#Para_TempKomp7Factor#FFFF#19203#0", "19201#Profi_SignedDez#-2034#Para_TempKomp7Factor#FFFF#19203#0"}, // 1694
    {19169, "19194#Profi_Dez#-2035#Para_TempKomp7Divisor#FFFF#19204#1", "19194#Profi_Dez#-2035#Para_TempKomp7Divisor#FFFF#19204#1"}, // 1695
    {19170, "19195#Profi_SignedDez#-2036#Para_TempKomp7Offset#FFFF#19205#0", "19195#Profi_SignedDez#-2036#Para_TempKomp7Offset#FFFF#19205#0"}, // 1696
    {19171, "19202#Profi_SignedDez#-2037#Para_TempKomp8Factor#FFFF#19203#0", "19202#Profi_SignedDez#-2037#Para_TempKomp8Factor#FFFF#19203#0"}, // 1697
    {19172, "19194#Profi_Dez#-2038#Para_TempKomp8Divisor#FFFF#19204#1", "19194#Profi_Dez#-2038#Para_TempKomp8Divisor#FFFF#19204#1"}, // 1698
    {19173, "19195#Profi_SignedDez#-2039#Para_TempKomp8Offset#FFFF#19205#0", "19195#Profi_SignedDez#-2039#Para_TempKomp8Offset#FFFF#19205#0"}, // 1699
    {19193, "Temp.komp. Kurve 1 Faktor a:#Temperaturkompensation: delta FI = (a / b) x Temperatur + c.", "temp. comp. curve 1 factor a:#Temperature compensation: delta MI = (a / b) x temperature + c."}, // 1700
    {19194, "Temp.komp. Divisor b:#Divisor b der Temperaturkompensation.", "temp. comp. divisor b:#Divisor b of the temperature compensation."}, // 1701
    {19195, "Temp.komp. Offset c:#Offset c der Temperaturkompensation.", "temp. comp. offset c:#Offset c of the temperature compensation."}, // 1702
    {19196, "Temp.komp. Kurve 2 Faktor a:#Temperaturkompensation: delta FI = (a / b) x Temperatur + c.", "temp. comp. curve 2 factor a:#Temperature compensation: delta MI = (a / b) x temperature + c."}, // 1703
    {19197, "Temp.komp. Kurve 3 Faktor a:#Temperaturkompensation: delta FI = (a / b) x Temperatur + c.", "temp. comp. curve 3 factor a:#Temperature compensation: delta MI = (a / b) x temperature + c."}, // 1704
    {19198, "Temp.komp. Kurve 4 Faktor a:#Temperaturkompensation: delta FI = (a / b) x Temperatur + c.", "temp. comp. curve 4 factor a:#Temperature compensation: delta MI = (a / b) x temperature + c."}, // 1705
    {19199, "Temp.komp. Kurve 5 Faktor a:#Temperaturkompensation: delta FI = (a / b) x Temperatur + c.", "temp. comp. curve 5 factor a:#Temperature compensation: delta MI = (a / b) x temperature + c."}, // 1706
    {19200, "Temp.komp. Kurve 6 Faktor a:#Temperaturkompensation: delta FI = (a / b) x Temperatur + c.", "temp. comp. curve 6 factor a:#Temperature compensation: delta MI = (a / b) x temperature + c."}, // 1707
    {19201, "Temp.komp. Kurve 7 Faktor a:#Temperaturkompensation: delta FI = (a / b) x Temperatur + c.", "temp. comp. curve 7 factor a:#Temperature compensation: delta MI = (a / b) x temperature + c."}, // 1708
    {19202, "Temp.komp. Kurve 8 Faktor a:#Temperaturkompensation: delta FI = (a / b) x Temperatur + c.", "temp. comp. curve 8 factor a:#Temperature compensation: delta MI = (a / b) x temperature + c."}, // 1709
    {19203, "-32768#bis#32767", "-32768#to#32767"}, // 1710
    {19204, "1#bis#32000", "1#to#32000"}, // 1711
    {19205, "-32768#bis#32767", "-32768#to#32767"}, // 1712
};
