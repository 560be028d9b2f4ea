<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>CommandLine</name>
    <message>
        <source>--%1: &quot;%2&quot; is no colour (a name such as white, or #rrggbb)</source>
        <translation>--%1: &quot;%2&quot; ist keine Farbe (ein Name wie white oder #rrggbb)</translation>
    </message>
    <message>
        <source>--background: &quot;%1&quot; is not white, black, none or #rrggbb</source>
        <translation>--background: &quot;%1&quot; ist nicht white, black, none oder #rrggbb</translation>
    </message>
    <message>
        <source>--size: &quot;%1&quot; is not W or WxH, each from 1 to %2 pixels</source>
        <translation>--size: &quot;%1&quot; ist nicht W oder WxH, jeweils von 1 bis %2 Pixel</translation>
    </message>
    <message>
        <source>--area: &quot;%1&quot; is not four numbers X1,Y1,X2,Y2 of a rectangle</source>
        <translation>--area: &quot;%1&quot; sind nicht vier Zahlen X1,Y1,X2,Y2 eines Rechtecks</translation>
    </message>
    <message>
        <source>--area: &quot;%1&quot; is wider or higher than the largest number</source>
        <translation>--area: &quot;%1&quot; ist breiter oder höher als die größte Zahl</translation>
    </message>
    <message>
        <source>give --convert or --render, not both</source>
        <translation>--convert oder --render angeben, nicht beides</translation>
    </message>
    <message>
        <source>%1 needs IN and OUT</source>
        <translation>%1 braucht IN und OUT</translation>
    </message>
    <message>
        <source>--convert writes .qxd or .dxf, not &quot;%1&quot;</source>
        <translation>--convert schreibt .qxd oder .dxf, nicht &quot;%1&quot;</translation>
    </message>
    <message>
        <source>--render writes .png, .svg or .pdf, not &quot;%1&quot;</source>
        <translation>--render schreibt .png, .svg oder .pdf, nicht &quot;%1&quot;</translation>
    </message>
    <message>
        <source>--dxf-version is R2004 or R12, with --convert to .dxf</source>
        <translation>--dxf-version ist R2004 oder R12, mit --convert nach .dxf</translation>
    </message>
    <message>
        <source>With --render: the paper-space layout NAME, with the model through its viewports (default: the model).</source>
        <translation>Mit --render: das Papierlayout NAME, mit dem Modell in seinen Ansichtsfenstern (Vorgabe: das Modell).</translation>
    </message>
    <message>
        <source>--layout: the drawing has no layout &quot;%1&quot; (its layouts: %2)</source>
        <translation>--layout: die Zeichnung hat kein Layout &quot;%1&quot; (ihre Layouts: %2)</translation>
    </message>
    <message>
        <source>--space is model or paper</source>
        <translation>--space ist model oder paper</translation>
    </message>
    <message>
        <source>--area: &quot;%1&quot; is too small to be shown at %2x%3 pixels</source>
        <translation>--area: &quot;%1&quot; ist zu klein, um mit %2x%3 Pixeln gezeigt zu werden</translation>
    </message>
    <message>
        <source>With --convert to .dxf: R2004 (default), or R12 for older programs.</source>
        <translation>Mit --convert nach .dxf: R2004 (Vorgabe), oder R12 für ältere Programme.</translation>
    </message>
    <message>
        <source>Convert the drawing IN to OUT (.qxd or .dxf), then exit.</source>
        <translation>Die Zeichnung IN nach OUT umwandeln (.qxd oder .dxf), dann beenden.</translation>
    </message>
    <message>
        <source>Draw the drawing IN into OUT (.png, .svg or .pdf), then exit.</source>
        <translation>Die Zeichnung IN in OUT zeichnen (.png, .svg oder .pdf), dann beenden.</translation>
    </message>
    <message>
        <source>With --render: the picture&apos;s size in pixels, W or WxH (default: within 1920x1080 in the shape of the drawing&apos;s extents).</source>
        <translation>Mit --render: die Größe des Bildes in Pixeln, W oder WxH (Vorgabe: innerhalb von 1920x1080 in der Form der Ausdehnung der Zeichnung).</translation>
    </message>
    <message>
        <source>With --render: the background colour, white, black or #rrggbb, &quot;none&quot; for transparent (default white).</source>
        <translation>Mit --render: die Hintergrundfarbe, white, black oder #rrggbb, &quot;none&quot; für durchsichtig (Vorgabe weiß).</translation>
    </message>
    <message>
        <source>With --render: the colour of the graphics (default: black on a light background, white on a dark one).</source>
        <translation>Mit --render: die Farbe der Grafiken (Vorgabe: schwarz auf hellem Hintergrund, weiß auf dunklem).</translation>
    </message>
    <message>
        <source>With --render: model or paper (default: the drawing&apos;s own).</source>
        <translation>Mit --render: model oder paper (Vorgabe: der Bereich, in dem die Zeichnung gespeichert wurde).</translation>
    </message>
    <message>
        <source>With --render: the rectangle of the drawing to show, X1,Y1,X2,Y2 (default: the drawing&apos;s extents).</source>
        <translation>Mit --render: das zu zeigende Rechteck der Zeichnung, X1,Y1,X2,Y2 (Vorgabe: die Ausdehnung der Zeichnung).</translation>
    </message>
    <message>
        <source>Run without a window.</source>
        <translation>Ohne Fenster laufen.</translation>
    </message>
    <message>
        <source>Offer the regen method registered as NAME.</source>
        <translation>Die als NAME registrierte Regenerierungsmethode anbieten.</translation>
    </message>
    <message>
        <source>Stop offering a regen method.</source>
        <translation>Eine Regenerierungsmethode nicht mehr anbieten.</translation>
    </message>
    <message>
        <source>Offer the tool registered as NAME.</source>
        <translation>Das als NAME registrierte Werkzeug anbieten.</translation>
    </message>
    <message>
        <source>Stop offering a tool.</source>
        <translation>Ein Werkzeug nicht mehr anbieten.</translation>
    </message>
    <message>
        <source>List the regen methods and tools offered.</source>
        <translation>Die angebotenen Regenerierungsmethoden und Werkzeuge auflisten.</translation>
    </message>
    <message>
        <source>The Quillex drawing host.</source>
        <translation>Der Zeichnungshost Quillex.</translation>
    </message>
    <message>
        <source>A drawing to open.</source>
        <translation>Eine zu öffnende Zeichnung.</translation>
    </message>
    <message>
        <source>give at most one drawing to open</source>
        <translation>höchstens eine Zeichnung zum Öffnen angeben</translation>
    </message>
    <message>
        <source>A drawing program over the Quillex engine.</source>
        <translation>Ein Zeichenprogramm über der Quillex-Engine.</translation>
    </message>
    <message>
        <source>Makes a named block in the drawing of the running Quillex.</source>
        <translation>Legt einen benannten Block in der Zeichnung des laufenden Quillex an.</translation>
    </message>
    <message>
        <source>takes no arguments</source>
        <translation>nimmt keine Argumente</translation>
    </message>
    <message>
        <source>the name is empty</source>
        <translation>der Name ist leer</translation>
    </message>
    <message>
        <source>the name has a blank or control character in it</source>
        <translation>der Name enthält ein Leer- oder Steuerzeichen</translation>
    </message>
    <message>
        <source>the name has a list separator in it</source>
        <translation>der Name enthält ein Listentrennzeichen</translation>
    </message>
    <message>
        <source>the name has a quotation mark in it</source>
        <translation>der Name enthält ein Anführungszeichen</translation>
    </message>
    <message>
        <source>&quot;-&quot; stands for an empty list</source>
        <translation>&quot;-&quot; steht für eine leere Liste</translation>
    </message>
    <message>
        <source>no class is registered as &quot;%1&quot; (register its plug-in with qxregsvr first)</source>
        <translation>keine Klasse ist als &quot;%1&quot; registriert (registrieren Sie zuerst ihr Plug-in mit qxregsvr)</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not a registered name: %2</source>
        <translation>&quot;%1&quot; ist kein registrierbarer Name: %2</translation>
    </message>
    <message>
        <source>not added: %1</source>
        <translation>nicht hinzugefügt: %1</translation>
    </message>
    <message>
        <source>the settings were not changed: %1</source>
        <translation>die Einstellungen wurden nicht geändert: %1</translation>
    </message>
</context>
<context>
    <name>QCommandLineParser</name>
    <message>
        <source>Displays help on commandline options.</source>
        <translation>Zeigt Hilfe zu den Kommandozeilenoptionen an.</translation>
    </message>
    <message>
        <source>Displays version information.</source>
        <translation>Zeigt Versionsinformationen an.</translation>
    </message>
</context>
<context>
    <name>StringTable</name>
    <message>
        <source>&amp;File</source>
        <translation>&amp;Datei</translation>
    </message>
    <message>
        <source>&amp;New</source>
        <translation>&amp;Neu</translation>
    </message>
    <message>
        <source>&amp;Open...</source>
        <translation>Ö&amp;ffnen...</translation>
    </message>
    <message>
        <source>&amp;Close</source>
        <translation>S&amp;chließen</translation>
    </message>
    <message>
        <source>&amp;Save</source>
        <translation>&amp;Speichern</translation>
    </message>
    <message>
        <source>Save &amp;As...</source>
        <translation>Speichern &amp;unter...</translation>
    </message>
    <message>
        <source>&amp;Print...</source>
        <translation>&amp;Drucken...</translation>
    </message>
    <message>
        <source>E&amp;xit</source>
        <translation>&amp;Beenden</translation>
    </message>
    <message>
        <source>&amp;Edit</source>
        <translation>&amp;Bearbeiten</translation>
    </message>
    <message>
        <source>&amp;Undo</source>
        <translation>&amp;Rückgängig</translation>
    </message>
    <message>
        <source>&amp;Select</source>
        <translation>Aus&amp;wählen</translation>
    </message>
    <message>
        <source>Select All</source>
        <translation>Alles auswählen</translation>
    </message>
    <message>
        <source>&amp;View</source>
        <translation>&amp;Ansicht</translation>
    </message>
    <message>
        <source>&amp;Toolbar</source>
        <translation>&amp;Werkzeugleiste</translation>
    </message>
    <message>
        <source>Status &amp;Bar</source>
        <translation>Status&amp;leiste</translation>
    </message>
    <message>
        <source>&amp;Refresh</source>
        <translation>A&amp;ktualisieren</translation>
    </message>
    <message>
        <source>&amp;Options...</source>
        <translation>&amp;Optionen...</translation>
    </message>
    <message>
        <source>Camera</source>
        <translation>Kamera</translation>
    </message>
    <message>
        <source>Zoom Extents</source>
        <translation>Auf Ausdehnung zoomen</translation>
    </message>
    <message>
        <source>Zoom In</source>
        <translation>Vergrößern</translation>
    </message>
    <message>
        <source>Zoom Out</source>
        <translation>Verkleinern</translation>
    </message>
    <message>
        <source>Insert</source>
        <translation>Einfügen</translation>
    </message>
    <message>
        <source>Line Single</source>
        <translation>Einzelne Linie</translation>
    </message>
    <message>
        <source>&amp;Tools</source>
        <translation>E&amp;xtras</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>&amp;Hilfe</translation>
    </message>
    <message>
        <source>&amp;Contents</source>
        <translation>&amp;Inhalt</translation>
    </message>
    <message>
        <source>&amp;Search For Help On...</source>
        <translation>Hilfe &amp;suchen zu...</translation>
    </message>
    <message>
        <source>&amp;About </source>
        <translation>Ü&amp;ber </translation>
    </message>
    <message>
        <source>New</source>
        <translation>Neu</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>Öffnen</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Speichern</translation>
    </message>
    <message>
        <source>Undo</source>
        <translation>Rückgängig</translation>
    </message>
    <message>
        <source>Line</source>
        <translation>Linie</translation>
    </message>
    <message>
        <source>Properties</source>
        <translation>Eigenschaften</translation>
    </message>
    <message>
        <source>Copyright</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Company</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>Warnung</translation>
    </message>
    <message>
        <source>Version</source>
        <translation>Version</translation>
    </message>
    <message>
        <source>Platform</source>
        <translation>Plattform</translation>
    </message>
    <message>
        <source>CompanyProduct</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Product</source>
        <translation>Produkt</translation>
    </message>
    <message>
        <source>LicenseTo</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Options</source>
        <translation>Optionen</translation>
    </message>
    <message>
        <source>Sample 1</source>
        <translation>Beispiel 1</translation>
    </message>
    <message>
        <source>Sample 2</source>
        <translation>Beispiel 2</translation>
    </message>
    <message>
        <source>Sample 3</source>
        <translation>Beispiel 3</translation>
    </message>
    <message>
        <source>Sample 4</source>
        <translation>Beispiel 4</translation>
    </message>
    <message>
        <source>&amp;Apply</source>
        <translation>Ü&amp;bernehmen</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>About Draftbench</source>
        <translation>Über Draftbench</translation>
    </message>
    <message>
        <source>&amp;System Info...</source>
        <translation>&amp;Systeminformationen...</translation>
    </message>
    <message>
        <source>Warning: ...</source>
        <translation>Warnung: ...</translation>
    </message>
    <message>
        <source>Draftbench</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>App Description</source>
        <translation>Programmbeschreibung</translation>
    </message>
</context>
<context>
    <name>frmCoordText</name>
    <message>
        <source>5/30/2002</source>
        <translation>5.30.2002</translation>
    </message>
    <message>
        <source>May 30,2002</source>
        <translation>Mai 30,2002</translation>
    </message>
    <message>
        <source>30-05-2002</source>
        <translation>30-05-2002</translation>
    </message>
    <message>
        <source>Date Format</source>
        <translation>Datumsformat</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Style</source>
        <translation>Stil</translation>
    </message>
    <message>
        <source>Text Height</source>
        <translation>Texthöhe</translation>
    </message>
</context>
<context>
    <name>quillex</name>
    <message>
        <source>Opening %1...</source>
        <translation>%1 wird geöffnet...</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Save the changes to %1?</source>
        <translation>Änderungen an %1 speichern?</translation>
    </message>
    <message>
        <source>Several files are shown as &quot;%1&quot;; rename them so that they can be told apart.</source>
        <translation>Mehrere Dateien werden als &quot;%1&quot; angezeigt; benennen Sie sie um, damit sie sich unterscheiden lassen.</translation>
    </message>
</context>
<context>
    <name>quillex::app</name>
    <message>
        <source>Details: %1</source>
        <translation>Einzelheiten: %1</translation>
    </message>
    <message>
        <source>%1 cannot be opened: there is no such file.</source>
        <translation>%1 kann nicht geöffnet werden: Die Datei gibt es nicht.</translation>
    </message>
    <message>
        <source>%1 cannot be opened: it is a folder, not a drawing.</source>
        <translation>%1 kann nicht geöffnet werden: Es ist ein Ordner, keine Zeichnung.</translation>
    </message>
    <message>
        <source>%1 cannot be opened: you are not allowed to read it.</source>
        <translation>%1 kann nicht geöffnet werden: Sie dürfen die Datei nicht lesen.</translation>
    </message>
    <message>
        <source>%1 is not a DXF drawing that Quillex can read.</source>
        <translation>%1 ist keine DXF-Zeichnung, die Quillex lesen kann.</translation>
    </message>
    <message>
        <source>%1 is not a Quillex drawing, or it is damaged.</source>
        <translation>%1 ist keine Quillex-Zeichnung oder ist beschädigt.</translation>
    </message>
    <message>
        <source>%1 cannot be saved: its folder does not exist.</source>
        <translation>%1 kann nicht gespeichert werden: Der Ordner existiert nicht.</translation>
    </message>
    <message>
        <source>%1 cannot be saved: you are not allowed to write in its folder.</source>
        <translation>%1 kann nicht gespeichert werden: Sie dürfen in diesen Ordner nicht schreiben.</translation>
    </message>
    <message>
        <source>%1 could not be saved; the file as it was is kept.</source>
        <translation>%1 konnte nicht gespeichert werden; die Datei bleibt, wie sie war.</translation>
    </message>
    <message>
        <source>Left click</source>
        <translation>Linksklick</translation>
    </message>
    <message>
        <source>Wheel</source>
        <translation>Mausrad</translation>
    </message>
    <message>
        <source>Zoom in or out about the pointer</source>
        <translation>Um den Zeiger vergrößern oder verkleinern</translation>
    </message>
    <message>
        <source>Middle button drag</source>
        <translation>Ziehen mit mittlerer Taste</translation>
    </message>
    <message>
        <source>Move the view</source>
        <translation>Die Ansicht verschieben</translation>
    </message>
    <message>
        <source>Keyboard Reference</source>
        <translation>Tastenübersicht</translation>
    </message>
    <message>
        <source>About Quillex</source>
        <translation>Über Quillex</translation>
    </message>
    <message>
        <source>The drawing host for the Draftbench, Dayglyph, MagnifyStep and Blocksmith add-ons.</source>
        <translation>Das Zeichenprogramm für die Erweiterungen Draftbench, Dayglyph, MagnifyStep und Blocksmith.</translation>
    </message>
    <message>
        <source>Free software: you may use, change and share it under the terms of the licence that comes with it (the LICENSE file).</source>
        <translation>Freie Software: Sie dürfen sie zu den Bedingungen der beiliegenden Lizenz (die Datei LICENSE) nutzen, ändern und weitergeben.</translation>
    </message>
    <message>
        <source>Add the graphic under the pointer to the selection, or give the point a tool asks for</source>
        <translation>Die Grafik unter dem Zeiger zur Auswahl hinzufügen oder den Punkt angeben, den ein Werkzeug erfragt</translation>
    </message>
    <message>
        <source>Shift+Left click</source>
        <translation>Umschalt+Linksklick</translation>
    </message>
    <message>
        <source>Take the graphic under the pointer out of the selection</source>
        <translation>Die Grafik unter dem Zeiger aus der Auswahl nehmen</translation>
    </message>
    <message>
        <source>Drag or click on nothing</source>
        <translation>Auf leerer Stelle ziehen oder klicken</translation>
    </message>
    <message>
        <source>Selection window: to the right, what lies wholly inside; to the left, what it touches too (with Shift: take them out)</source>
        <translation>Auswahlfenster: nach rechts, was ganz darin liegt; nach links, auch was es berührt (mit Umschalt: herausnehmen)</translation>
    </message>
    <message>
        <source>Typing</source>
        <translation>Tippen</translation>
    </message>
    <message>
        <source>Goes to the command line: a command, a point (x,y  @dx,dy  @distance&lt;angle  distance), an option; Enter or Space gives it, and with nothing typed ends the tool or repeats the last command; Up and Down go through what was typed, Tab completes</source>
        <translation>Geht in die Befehlszeile: ein Befehl, ein Punkt (x,y  @dx,dy  @Abstand&lt;Winkel  Abstand), eine Option; Eingabe oder Leertaste gibt sie weiter, ohne Eingabe beendet sie das Werkzeug oder wiederholt den letzten Befehl; Pfeil hoch und runter gehen durch das Getippte, Tab ergänzt</translation>
    </message>
    <message>
        <source>Draw lines, each from the end of the last [Close/Undo]</source>
        <translation>Linien zeichnen, jede vom Ende der letzten [Close/Undo]</translation>
    </message>
    <message>
        <source>Draw a rectangle between two corners</source>
        <translation>Ein Rechteck zwischen zwei Ecken zeichnen</translation>
    </message>
    <message>
        <source>Remove the selected graphics, or those selected next</source>
        <translation>Die ausgewählten Grafiken entfernen oder die danach ausgewählten</translation>
    </message>
    <message>
        <source>Zoom [Window/Extents/In/Out]</source>
        <translation>Zoomen [Window/Extents/In/Out]</translation>
    </message>
    <message>
        <source>Draw an arc through three points</source>
        <translation>Einen Bogen durch drei Punkte zeichnen</translation>
    </message>
    <message>
        <source>Move the selection from a base point</source>
        <translation>Die Auswahl von einem Basispunkt aus verschieben</translation>
    </message>
    <message>
        <source>Copy the selection from a base point, as often as wanted</source>
        <translation>Die Auswahl von einem Basispunkt aus kopieren, so oft wie gewünscht</translation>
    </message>
    <message>
        <source>Rotate the selection about a base point [Reference]</source>
        <translation>Die Auswahl um einen Basispunkt drehen [Reference]</translation>
    </message>
    <message>
        <source>Scale the selection about a base point [Reference]</source>
        <translation>Die Auswahl um einen Basispunkt skalieren [Reference]</translation>
    </message>
    <message>
        <source>Mirror the selection about a line, keeping it or not</source>
        <translation>Die Auswahl an einer Linie spiegeln, mit oder ohne das Original</translation>
    </message>
    <message>
        <source>Copy a line, polyline, circle or arc parallel, at a distance</source>
        <translation>Eine Linie, Polylinie, einen Kreis oder Bogen parallel in einem Abstand kopieren</translation>
    </message>
    <message>
        <source>Break the selected polylines into lines and arcs</source>
        <translation>Die gewählten Polylinien in Linien und Bögen zerlegen</translation>
    </message>
    <message>
        <source>Make a layer current or change one [New/ON/OFF/Freeze/Thaw/LOck/Unlock]</source>
        <translation>Eine Ebene aktuell machen oder ändern [New/ON/OFF/Freeze/Thaw/LOck/Unlock]</translation>
    </message>
    <message>
        <source>Draw one polyline through the points given, with arcs [Arc/Close/Undo]</source>
        <translation>Eine Polylinie durch die angegebenen Punkte zeichnen, auch mit Bögen [Arc/Close/Undo]</translation>
    </message>
    <message>
        <source>Place single-line texts: start point, height, rotation, then the text</source>
        <translation>Einzeilige Texte setzen: Startpunkt, Höhe, Drehung, dann der Text</translation>
    </message>
    <message>
        <source>Place lines of text in a box, typed in an editor</source>
        <translation>Textzeilen in einem Rahmen setzen, in einem Editor geschrieben</translation>
    </message>
    <message>
        <source>Draw a circle [2P/3P/TTR]</source>
        <translation>Einen Kreis zeichnen [2P/3P/TTR]</translation>
    </message>
    <message>
        <source>Cut a line or polyline back to where other graphics cross it</source>
        <translation>Eine Linie oder Polylinie bis dorthin kürzen, wo andere Grafiken sie kreuzen</translation>
    </message>
    <message>
        <source>Draw a line or an open polyline on to the first graphic it meets</source>
        <translation>Eine Linie oder offene Polylinie bis zur ersten Grafik verlängern, auf die sie trifft</translation>
    </message>
</context>
<context>
    <name>quillex::app::LayersPanel</name>
    <message>
        <source>Layers</source>
        <translation>Ebenen</translation>
    </message>
    <message>
        <source>Current</source>
        <translation>Aktuell</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>On</source>
        <translation>Ein</translation>
    </message>
    <message>
        <source>Frozen</source>
        <translation>Gefroren</translation>
    </message>
    <message>
        <source>Locked</source>
        <translation>Gesperrt</translation>
    </message>
    <message>
        <source>Colour</source>
        <translation>Farbe</translation>
    </message>
    <message>
        <source>&amp;New Layer</source>
        <translation>&amp;Neue Ebene</translation>
    </message>
    <message>
        <source>Double-click to make it the current layer</source>
        <translation>Doppelklick macht sie zur aktuellen Ebene</translation>
    </message>
    <message>
        <source>Double-click to choose the layer&apos;s colour</source>
        <translation>Doppelklick wählt die Farbe der Ebene</translation>
    </message>
    <message>
        <source>Layer Colour</source>
        <translation>Farbe der Ebene</translation>
    </message>
</context>
<context>
    <name>quillex::app::MainWindow</name>
    <message>
        <source>&amp;File</source>
        <translation>&amp;Datei</translation>
    </message>
    <message>
        <source>&amp;Edit</source>
        <translation>&amp;Bearbeiten</translation>
    </message>
    <message>
        <source>&amp;View</source>
        <translation>&amp;Ansicht</translation>
    </message>
    <message>
        <source>&amp;Insert</source>
        <translation>&amp;Einfügen</translation>
    </message>
    <message>
        <source>Regen method %1 is not available: %2</source>
        <translation>Die Regenerierungsmethode %1 ist nicht verfügbar: %2</translation>
    </message>
    <message>
        <source>Tool %1 is not available: %2</source>
        <translation>Das Werkzeug %1 ist nicht verfügbar: %2</translation>
    </message>
    <message>
        <source>&amp;Tools</source>
        <translation>E&amp;xtras</translation>
    </message>
    <message>
        <source>Save As</source>
        <translation>Speichern unter</translation>
    </message>
    <message>
        <source>Saved %1</source>
        <translation>%1 gespeichert</translation>
    </message>
    <message>
        <source>Opening %1 was cancelled</source>
        <translation>Das Öffnen von %1 wurde abgebrochen</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>Öffnen</translation>
    </message>
    <message>
        <source>DXF drawing (*.dxf)</source>
        <translation>DXF-Zeichnung (*.dxf)</translation>
    </message>
    <message>
        <source>Nothing to undo</source>
        <translation>Nichts rückgängig zu machen</translation>
    </message>
    <message>
        <source>Quillex drawing Files (*.qxd)|*.qxd</source>
        <translation>Quillex-Zeichnungen (*.qxd)|*.qxd</translation>
    </message>
    <message>
        <source>Quillex drawing (*.qxd)|*.qxd|DXF drawing (*.dxf)|*.dxf</source>
        <translation>Quillex-Zeichnung (*.qxd)|*.qxd|DXF-Zeichnung (*.dxf)|*.dxf</translation>
    </message>
    <message>
        <source>Tools</source>
        <translation>Werkzeuge</translation>
    </message>
    <message>
        <source>Undone</source>
        <translation>Rückgängig gemacht</translation>
    </message>
    <message>
        <source>Redone</source>
        <translation>Wiederhergestellt</translation>
    </message>
    <message>
        <source>Nothing to redo</source>
        <translation>Nichts wiederherzustellen</translation>
    </message>
    <message>
        <source>Nothing is selected.</source>
        <translation>Nichts ist ausgewählt.</translation>
    </message>
    <message numerus="yes">
        <source>%n graphic(s) deleted</source>
        <translation>
            <numerusform>%n Grafik gelöscht</numerusform>
            <numerusform>%n Grafiken gelöscht</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n graphic(s) selected</source>
        <translation>
            <numerusform>%n Grafik ausgewählt</numerusform>
            <numerusform>%n Grafiken ausgewählt</numerusform>
        </translation>
    </message>
    <message>
        <source>Text</source>
        <translation>Text</translation>
    </message>
    <message>
        <source>Line or shape</source>
        <translation>Linie oder Form</translation>
    </message>
    <message>
        <source>Selected: %1 (graphic %2)</source>
        <translation>Ausgewählt: %1 (Grafik %2)</translation>
    </message>
    <message>
        <source>The drawing is empty.</source>
        <translation>Die Zeichnung ist leer.</translation>
    </message>
    <message>
        <source>Select a graphic first: click it, or press Tab to step through the graphics.</source>
        <translation>Wählen Sie zuerst eine Grafik aus: Klicken Sie sie an oder gehen Sie mit Tab durch die Grafiken.</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>&amp;Hilfe</translation>
    </message>
    <message>
        <source>&amp;New</source>
        <translation>&amp;Neu</translation>
    </message>
    <message>
        <source>Start a new, empty drawing</source>
        <translation>Eine neue, leere Zeichnung beginnen</translation>
    </message>
    <message>
        <source>&amp;Open...</source>
        <translation>Ö&amp;ffnen...</translation>
    </message>
    <message>
        <source>Open a drawing from a file</source>
        <translation>Eine Zeichnung aus einer Datei öffnen</translation>
    </message>
    <message>
        <source>&amp;Save</source>
        <translation>&amp;Speichern</translation>
    </message>
    <message>
        <source>Save the drawing to its file</source>
        <translation>Die Zeichnung in ihre Datei speichern</translation>
    </message>
    <message>
        <source>Save &amp;As...</source>
        <translation>Speichern &amp;unter...</translation>
    </message>
    <message>
        <source>Save the drawing under a new name or in another format</source>
        <translation>Die Zeichnung unter neuem Namen oder in anderem Format speichern</translation>
    </message>
    <message>
        <source>&amp;Close</source>
        <translation>S&amp;chließen</translation>
    </message>
    <message>
        <source>Close the drawing</source>
        <translation>Die Zeichnung schließen</translation>
    </message>
    <message>
        <source>E&amp;xit</source>
        <translation>&amp;Beenden</translation>
    </message>
    <message>
        <source>Quit Quillex</source>
        <translation>Quillex beenden</translation>
    </message>
    <message>
        <source>&amp;Undo</source>
        <translation>&amp;Rückgängig</translation>
    </message>
    <message>
        <source>Take back the last change</source>
        <translation>Die letzte Änderung zurücknehmen</translation>
    </message>
    <message>
        <source>&amp;Redo</source>
        <translation>&amp;Wiederherstellen</translation>
    </message>
    <message>
        <source>Make the change taken back again</source>
        <translation>Die zurückgenommene Änderung erneut ausführen</translation>
    </message>
    <message>
        <source>&amp;Delete</source>
        <translation>&amp;Löschen</translation>
    </message>
    <message>
        <source>Remove the selected graphics</source>
        <translation>Die ausgewählten Grafiken entfernen</translation>
    </message>
    <message>
        <source>Select &amp;All</source>
        <translation>&amp;Alles auswählen</translation>
    </message>
    <message>
        <source>Select every graphic</source>
        <translation>Alle Grafiken auswählen</translation>
    </message>
    <message>
        <source>Select &amp;Next</source>
        <translation>&amp;Nächste auswählen</translation>
    </message>
    <message>
        <source>Select the next graphic</source>
        <translation>Die nächste Grafik auswählen</translation>
    </message>
    <message>
        <source>Select Pre&amp;vious</source>
        <translation>&amp;Vorige auswählen</translation>
    </message>
    <message>
        <source>Select the previous graphic</source>
        <translation>Die vorige Grafik auswählen</translation>
    </message>
    <message>
        <source>&amp;Properties...</source>
        <translation>&amp;Eigenschaften...</translation>
    </message>
    <message>
        <source>Edit the settings of the selected graphic</source>
        <translation>Die Einstellungen der ausgewählten Grafik bearbeiten</translation>
    </message>
    <message>
        <source>Zoom &amp;In</source>
        <translation>&amp;Vergrößern</translation>
    </message>
    <message>
        <source>Show the drawing larger</source>
        <translation>Die Zeichnung größer zeigen</translation>
    </message>
    <message>
        <source>Zoom &amp;Out</source>
        <translation>Ver&amp;kleinern</translation>
    </message>
    <message>
        <source>Show more of the drawing</source>
        <translation>Mehr von der Zeichnung zeigen</translation>
    </message>
    <message>
        <source>Zoom &amp;Window</source>
        <translation>&amp;Fenster zoomen</translation>
    </message>
    <message>
        <source>Show the rectangle between two clicks</source>
        <translation>Das Rechteck zwischen zwei Klicks zeigen</translation>
    </message>
    <message>
        <source>Dar&amp;k Background</source>
        <translation>&amp;Dunkler Hintergrund</translation>
    </message>
    <message>
        <source>Show the drawing on a dark background, its lines in white</source>
        <translation>Die Zeichnung auf dunklem Hintergrund zeigen, ihre Linien in Weiß</translation>
    </message>
    <message>
        <source>Li&amp;neweights</source>
        <translation>&amp;Linienstärken</translation>
    </message>
    <message>
        <source>Draw lines as wide as their lineweights, in millimetres</source>
        <translation>Linien so breit zeichnen wie ihre Linienstärke, in Millimetern</translation>
    </message>
    <message>
        <source>Zoom &amp;Extents</source>
        <translation>&amp;Alles zeigen</translation>
    </message>
    <message>
        <source>Show the whole drawing</source>
        <translation>Die ganze Zeichnung zeigen</translation>
    </message>
    <message>
        <source>&amp;Regen</source>
        <translation>&amp;Regenerieren</translation>
    </message>
    <message>
        <source>Rebuild every parametric graphic from its settings</source>
        <translation>Jede parametrische Grafik aus ihren Einstellungen neu aufbauen</translation>
    </message>
    <message>
        <source>&amp;Line</source>
        <translation>&amp;Linie</translation>
    </message>
    <message>
        <source>&amp;Keyboard Reference</source>
        <translation>&amp;Tastenübersicht</translation>
    </message>
    <message>
        <source>List the keys and mouse actions of the drawing area</source>
        <translation>Die Tasten und Mausaktionen der Zeichenfläche auflisten</translation>
    </message>
    <message>
        <source>&amp;About Quillex</source>
        <translation>Ü&amp;ber Quillex</translation>
    </message>
    <message>
        <source>Show the version and licence of Quillex</source>
        <translation>Version und Lizenz von Quillex zeigen</translation>
    </message>
    <message>
        <source>Recent &amp;Files</source>
        <translation>&amp;Zuletzt verwendete Dateien</translation>
    </message>
    <message>
        <source>Open one of the drawings used last</source>
        <translation>Eine der zuletzt verwendeten Zeichnungen öffnen</translation>
    </message>
    <message>
        <source>Place a %1 graphic with a click</source>
        <translation>Eine Grafik %1 mit einem Klick platzieren</translation>
    </message>
    <message>
        <source>(No tools installed)</source>
        <translation>(Keine Werkzeuge installiert)</translation>
    </message>
    <message>
        <source>Add tools with quillex --add-tool NAME</source>
        <translation>Werkzeuge mit quillex --add-tool NAME hinzufügen</translation>
    </message>
    <message>
        <source>Cancelled</source>
        <translation>Abgebrochen</translation>
    </message>
    <message>
        <source>Click where the %1 goes</source>
        <translation>Klicken Sie, wo %1 hin soll</translation>
    </message>
    <message>
        <source>Click the opposite corner</source>
        <translation>Klicken Sie auf die gegenüberliegende Ecke</translation>
    </message>
    <message>
        <source>The view cannot be zoomed or moved any further.</source>
        <translation>Die Ansicht lässt sich nicht weiter zoomen oder verschieben.</translation>
    </message>
    <message>
        <source>Click the first corner of the area to show</source>
        <translation>Klicken Sie auf die erste Ecke des zu zeigenden Bereichs</translation>
    </message>
    <message>
        <source>Cancel the tool, or clear the selection</source>
        <translation>Werkzeug abbrechen oder Auswahl aufheben</translation>
    </message>
    <message>
        <source>Click the opposite corner of the selection window</source>
        <translation>Klicken Sie auf die gegenüberliegende Ecke des Auswahlfensters</translation>
    </message>
    <message numerus="yes">
        <source>%n graphic(s) taken out of the selection</source>
        <translation>
            <numerusform>%n Grafik aus der Auswahl genommen</numerusform>
            <numerusform>%n Grafiken aus der Auswahl genommen</numerusform>
        </translation>
    </message>
    <message>
        <source>&amp;Endpoint</source>
        <translation>&amp;Endpunkt</translation>
    </message>
    <message>
        <source>Endpoint</source>
        <translation>Endpunkt</translation>
    </message>
    <message>
        <source>&amp;Midpoint</source>
        <translation>&amp;Mittelpunkt</translation>
    </message>
    <message>
        <source>Midpoint</source>
        <translation>Mittelpunkt</translation>
    </message>
    <message>
        <source>&amp;Centre</source>
        <translation>&amp;Zentrum</translation>
    </message>
    <message>
        <source>Centre</source>
        <translation>Zentrum</translation>
    </message>
    <message>
        <source>&amp;Quadrant</source>
        <translation>&amp;Quadrant</translation>
    </message>
    <message>
        <source>Quadrant</source>
        <translation>Quadrant</translation>
    </message>
    <message>
        <source>&amp;Intersection</source>
        <translation>&amp;Schnittpunkt</translation>
    </message>
    <message>
        <source>Intersection</source>
        <translation>Schnittpunkt</translation>
    </message>
    <message>
        <source>&amp;Perpendicular</source>
        <translation>&amp;Lot</translation>
    </message>
    <message>
        <source>Perpendicular</source>
        <translation>Lot</translation>
    </message>
    <message>
        <source>&amp;Tangent</source>
        <translation>&amp;Tangente</translation>
    </message>
    <message>
        <source>Tangent</source>
        <translation>Tangente</translation>
    </message>
    <message>
        <source>&amp;Nearest</source>
        <translation>&amp;Nächster</translation>
    </message>
    <message>
        <source>Nearest</source>
        <translation>Nächster</translation>
    </message>
    <message>
        <source>&amp;Drafting</source>
        <translation>&amp;Zeichenhilfen</translation>
    </message>
    <message>
        <source>Object &amp;Snap</source>
        <translation>&amp;Objektfang</translation>
    </message>
    <message>
        <source>Take points from the running object snaps</source>
        <translation>Punkte mit dem laufenden Objektfang nehmen</translation>
    </message>
    <message>
        <source>OSNAP</source>
        <translation>OFANG</translation>
    </message>
    <message>
        <source>&amp;Ortho</source>
        <translation>O&amp;rtho</translation>
    </message>
    <message>
        <source>Keep lines horizontal or vertical</source>
        <translation>Linien waagerecht oder senkrecht halten</translation>
    </message>
    <message>
        <source>ORTHO</source>
        <translation>ORTHO</translation>
    </message>
    <message>
        <source>Polar &amp;Tracking</source>
        <translation>&amp;Polarfang</translation>
    </message>
    <message>
        <source>Hold lines to multiples of the polar angle when the pointer is near one</source>
        <translation>Linien auf Vielfachen des Polarwinkels halten, wenn der Zeiger nahe an einem ist</translation>
    </message>
    <message>
        <source>POLAR</source>
        <translation>POLAR</translation>
    </message>
    <message>
        <source>&amp;Grid</source>
        <translation>Ra&amp;ster</translation>
    </message>
    <message>
        <source>Show the grid</source>
        <translation>Das Raster zeigen</translation>
    </message>
    <message>
        <source>GRID</source>
        <translation>RASTER</translation>
    </message>
    <message>
        <source>Snap to Gri&amp;d</source>
        <translation>Rasterfan&amp;g</translation>
    </message>
    <message>
        <source>Take points from the grid</source>
        <translation>Punkte vom Raster nehmen</translation>
    </message>
    <message>
        <source>SNAP</source>
        <translation>FANG</translation>
    </message>
    <message>
        <source>&amp;Running Snaps</source>
        <translation>&amp;Laufende Fangarten</translation>
    </message>
    <message>
        <source>Choose which object snaps F3 switches on</source>
        <translation>Wählen, welche Fangarten F3 einschaltet</translation>
    </message>
    <message>
        <source>Polar &amp;Angle...</source>
        <translation>Polar&amp;winkel...</translation>
    </message>
    <message>
        <source>Choose the angle polar tracking follows multiples of</source>
        <translation>Den Winkel wählen, dessen Vielfachen der Polarfang folgt</translation>
    </message>
    <message>
        <source>Polar Angle</source>
        <translation>Polarwinkel</translation>
    </message>
    <message>
        <source>Track multiples of (degrees):</source>
        <translation>Vielfache verfolgen von (Grad):</translation>
    </message>
    <message>
        <source>Grid S&amp;pacing...</source>
        <translation>Raster&amp;abstand...</translation>
    </message>
    <message>
        <source>Choose how far apart the grid&apos;s points are</source>
        <translation>Wählen, wie weit die Rasterpunkte auseinander liegen</translation>
    </message>
    <message>
        <source>Grid Spacing</source>
        <translation>Rasterabstand</translation>
    </message>
    <message>
        <source>Spacing:</source>
        <translation>Abstand:</translation>
    </message>
    <message>
        <source>Ortho</source>
        <translation>Ortho</translation>
    </message>
    <message>
        <source>Polar: %1 &lt; %2°</source>
        <translation>Polar: %1 &lt; %2°</translation>
    </message>
    <message>
        <source>Grid</source>
        <translation>Raster</translation>
    </message>
    <message>
        <source>The grid is too dense to show at this zoom.</source>
        <translation>Das Raster ist bei diesem Zoom zu dicht, um es zu zeigen.</translation>
    </message>
    <message>
        <source>Snap to this point of graphics: %1</source>
        <translation>Auf diesen Punkt von Grafiken fangen: %1</translation>
    </message>
    <message>
        <source>Type a command</source>
        <translation>Befehl eingeben</translation>
    </message>
    <message>
        <source>Unknown command &quot;%1&quot;</source>
        <translation>Unbekannter Befehl „%1“</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is no point or option here</source>
        <translation>„%1“ ist hier kein Punkt und keine Option</translation>
    </message>
    <message>
        <source>Open or start a drawing first.</source>
        <translation>Öffnen oder beginnen Sie zuerst eine Zeichnung.</translation>
    </message>
    <message>
        <source>ZOOM [Window/Extents/In/Out] &lt;Window&gt;:</source>
        <translation>ZOOM [Window/Extents/In/Out] &lt;Window&gt;:</translation>
    </message>
    <message>
        <source>ERASE Select graphics, then press Enter:</source>
        <translation>ERASE Grafiken auswählen, dann Eingabe drücken:</translation>
    </message>
    <message>
        <source>LINE Specify first point:</source>
        <translation>LINE Ersten Punkt angeben:</translation>
    </message>
    <message>
        <source>Draws lines, one from the end of the last</source>
        <translation>Zeichnet Linien, eine vom Ende der letzten</translation>
    </message>
    <message>
        <source>PLINE Specify start point:</source>
        <translation>PLINE Startpunkt angeben:</translation>
    </message>
    <message>
        <source>Draws a polyline: one graphic through every point given</source>
        <translation>Zeichnet eine Polylinie: eine Grafik durch jeden angegebenen Punkt</translation>
    </message>
    <message>
        <source>RECTANG Specify first corner:</source>
        <translation>RECTANG Erste Ecke angeben:</translation>
    </message>
    <message>
        <source>Draws a rectangle between two corners</source>
        <translation>Zeichnet ein Rechteck zwischen zwei Ecken</translation>
    </message>
    <message>
        <source>Specify other corner:</source>
        <translation>Andere Ecke angeben:</translation>
    </message>
    <message>
        <source>Specify next point or [Close/Undo]:</source>
        <translation>Nächsten Punkt angeben oder [Close/Undo]:</translation>
    </message>
    <message>
        <source>Specify next point or [Undo]:</source>
        <translation>Nächsten Punkt angeben oder [Undo]:</translation>
    </message>
    <message>
        <source>Draw lines, each from the end of the last (command L)</source>
        <translation>Linien zeichnen, jede vom Ende der letzten (Befehl L)</translation>
    </message>
    <message>
        <source>&amp;Polyline</source>
        <translation>&amp;Polylinie</translation>
    </message>
    <message>
        <source>Draw one polyline through the points given (command PL)</source>
        <translation>Eine Polylinie durch die angegebenen Punkte zeichnen (Befehl PL)</translation>
    </message>
    <message>
        <source>&amp;Rectangle</source>
        <translation>&amp;Rechteck</translation>
    </message>
    <message>
        <source>Draw a rectangle between two corners (command REC)</source>
        <translation>Ein Rechteck zwischen zwei Ecken zeichnen (Befehl REC)</translation>
    </message>
    <message>
        <source>Draws a circle: centre and radius, two points or three</source>
        <translation>Zeichnet einen Kreis: Mittelpunkt und Radius, zwei oder drei Punkte</translation>
    </message>
    <message>
        <source>ARC Specify start point:</source>
        <translation>ARC Startpunkt angeben:</translation>
    </message>
    <message>
        <source>Draws an arc through three points</source>
        <translation>Zeichnet einen Bogen durch drei Punkte</translation>
    </message>
    <message>
        <source>The three points lie on one line: no circle passes them</source>
        <translation>Die drei Punkte liegen auf einer Linie: Kein Kreis geht durch sie</translation>
    </message>
    <message>
        <source>Specify radius:</source>
        <translation>Radius angeben:</translation>
    </message>
    <message>
        <source>Specify second end of the diameter:</source>
        <translation>Zweites Ende des Durchmessers angeben:</translation>
    </message>
    <message>
        <source>Specify second point:</source>
        <translation>Zweiten Punkt angeben:</translation>
    </message>
    <message>
        <source>Specify end point:</source>
        <translation>Endpunkt angeben:</translation>
    </message>
    <message>
        <source>Specify first end of the diameter:</source>
        <translation>Erstes Ende des Durchmessers angeben:</translation>
    </message>
    <message>
        <source>Specify first point:</source>
        <translation>Ersten Punkt angeben:</translation>
    </message>
    <message>
        <source>C&amp;ircle</source>
        <translation>&amp;Kreis</translation>
    </message>
    <message>
        <source>Draw a circle by its centre and radius, two points or three (command C)</source>
        <translation>Einen Kreis durch Mittelpunkt und Radius, zwei oder drei Punkte zeichnen (Befehl C)</translation>
    </message>
    <message>
        <source>&amp;Arc</source>
        <translation>&amp;Bogen</translation>
    </message>
    <message>
        <source>Draw an arc through three points (command A)</source>
        <translation>Einen Bogen durch drei Punkte zeichnen (Befehl A)</translation>
    </message>
    <message>
        <source>%1 Select graphics, then press Enter:</source>
        <translation>%1 Grafiken auswählen, dann Eingabe drücken:</translation>
    </message>
    <message>
        <source>MIRROR Specify first point of mirror line:</source>
        <translation>MIRROR Ersten Punkt der Spiegelachse angeben:</translation>
    </message>
    <message>
        <source>%1 Specify base point:</source>
        <translation>%1 Basispunkt angeben:</translation>
    </message>
    <message>
        <source>Moves the selection</source>
        <translation>Verschiebt die Auswahl</translation>
    </message>
    <message>
        <source>Copies the selection, as often as wanted</source>
        <translation>Kopiert die Auswahl, so oft wie gewünscht</translation>
    </message>
    <message>
        <source>Rotates the selection about a base point</source>
        <translation>Dreht die Auswahl um einen Basispunkt</translation>
    </message>
    <message>
        <source>Scales the selection about a base point</source>
        <translation>Skaliert die Auswahl um einen Basispunkt</translation>
    </message>
    <message>
        <source>Mirrors the selection about a line</source>
        <translation>Spiegelt die Auswahl an einer Linie</translation>
    </message>
    <message>
        <source>Specify second point or [Exit]:</source>
        <translation>Zweiten Punkt angeben oder [Exit]:</translation>
    </message>
    <message>
        <source>Specify rotation angle or [Reference]:</source>
        <translation>Drehwinkel angeben oder [Reference]:</translation>
    </message>
    <message>
        <source>Specify scale factor or [Reference]:</source>
        <translation>Skalierfaktor angeben oder [Reference]:</translation>
    </message>
    <message>
        <source>Specify second point of mirror line:</source>
        <translation>Zweiten Punkt der Spiegelachse angeben:</translation>
    </message>
    <message>
        <source>Erase source graphics? [Yes/No] &lt;No&gt;:</source>
        <translation>Ausgangsgrafiken löschen? [Yes/No] &lt;No&gt;:</translation>
    </message>
    <message>
        <source>Specify the new angle:</source>
        <translation>Neuen Winkel angeben:</translation>
    </message>
    <message>
        <source>Specify the new length:</source>
        <translation>Neue Länge angeben:</translation>
    </message>
    <message>
        <source>The scale factor must be greater than 0</source>
        <translation>Der Skalierfaktor muss größer als 0 sein</translation>
    </message>
    <message>
        <source>Specify the reference angle:</source>
        <translation>Bezugswinkel angeben:</translation>
    </message>
    <message>
        <source>Specify the reference length:</source>
        <translation>Bezugslänge angeben:</translation>
    </message>
    <message>
        <source>Select a graphic to offset, or press Enter:</source>
        <translation>Grafik zum Versetzen auswählen oder Eingabe drücken:</translation>
    </message>
    <message>
        <source>OFFSET Specify offset distance:</source>
        <translation>OFFSET Abstand angeben:</translation>
    </message>
    <message>
        <source>The offset would leave no circle</source>
        <translation>Der Versatz ließe keinen Kreis übrig</translation>
    </message>
    <message>
        <source>OFFSET works on lines, polylines, circles and arcs</source>
        <translation>OFFSET wirkt auf Linien, Polylinien, Kreise und Bögen</translation>
    </message>
    <message>
        <source>&amp;Repeat %1</source>
        <translation>%1 &amp;wiederholen</translation>
    </message>
    <message>
        <source>Era&amp;se</source>
        <translation>&amp;Löschen</translation>
    </message>
    <message>
        <source>EXPLODE breaks polylines and block references</source>
        <translation>EXPLODE zerlegt Polylinien und Blockreferenzen</translation>
    </message>
    <message numerus="yes">
        <source>%n graphic(s) exploded</source>
        <translation>
            <numerusform>%n Grafik zerlegt</numerusform>
            <numerusform>%n Grafiken zerlegt</numerusform>
        </translation>
    </message>
    <message>
        <source>Nothing lies beyond the line&apos;s end to extend it to</source>
        <translation>Hinter dem Ende der Linie liegt nichts, bis wohin sie verlängert werden könnte</translation>
    </message>
    <message>
        <source>Specify a point on the side to offset:</source>
        <translation>Punkt auf der Seite des Versatzes angeben:</translation>
    </message>
    <message>
        <source>&amp;Layers</source>
        <translation>&amp;Ebenen</translation>
    </message>
    <message>
        <source>Show or hide the layers panel</source>
        <translation>Die Ebenenliste zeigen oder ausblenden</translation>
    </message>
    <message>
        <source>LAYER Enter a layer to make current [New/ON/OFF/Freeze/Thaw/LOck/Unlock]:</source>
        <translation>LAYER Ebene, die aktuell werden soll [New/ON/OFF/Freeze/Thaw/LOck/Unlock]:</translation>
    </message>
    <message>
        <source>LAYER Enter the layer&apos;s name:</source>
        <translation>LAYER Name der Ebene:</translation>
    </message>
    <message>
        <source>LAYER Enter the new layer&apos;s name:</source>
        <translation>LAYER Name der neuen Ebene:</translation>
    </message>
    <message>
        <source>Current layer: %1</source>
        <translation>Aktuelle Ebene: %1</translation>
    </message>
    <message>
        <source>Layer %1 changed</source>
        <translation>Ebene %1 geändert</translation>
    </message>
    <message>
        <source>An arc cannot turn straight back</source>
        <translation>Ein Bogen kann nicht geradewegs umkehren</translation>
    </message>
    <message>
        <source>Specify end point of arc or [Line/Close/Undo]:</source>
        <translation>Endpunkt des Bogens angeben oder [Line/Close/Undo]:</translation>
    </message>
    <message>
        <source>Specify end point of arc or [Line/Undo]:</source>
        <translation>Endpunkt des Bogens angeben oder [Line/Undo]:</translation>
    </message>
    <message>
        <source>Specify next point or [Arc/Close/Undo]:</source>
        <translation>Nächsten Punkt angeben oder [Arc/Close/Undo]:</translation>
    </message>
    <message>
        <source>Specify next point or [Arc/Undo]:</source>
        <translation>Nächsten Punkt angeben oder [Arc/Undo]:</translation>
    </message>
    <message>
        <source>&amp;Export...</source>
        <translation>E&amp;xportieren...</translation>
    </message>
    <message>
        <source>Draw the whole drawing into a PDF, PNG or SVG file</source>
        <translation>Die ganze Zeichnung in eine PDF-, PNG- oder SVG-Datei zeichnen</translation>
    </message>
    <message>
        <source>&amp;Print...</source>
        <translation>&amp;Drucken...</translation>
    </message>
    <message>
        <source>Print the whole drawing on one page</source>
        <translation>Die ganze Zeichnung auf einer Seite drucken</translation>
    </message>
    <message>
        <source>&amp;Text</source>
        <translation>&amp;Text</translation>
    </message>
    <message>
        <source>Place single-line texts (command T)</source>
        <translation>Einzeilige Texte setzen (Befehl T)</translation>
    </message>
    <message>
        <source>&amp;Multiline Text</source>
        <translation>&amp;Mehrzeiliger Text</translation>
    </message>
    <message>
        <source>Place lines of text in a box (command MT)</source>
        <translation>Textzeilen in einem Rahmen setzen (Befehl MT)</translation>
    </message>
    <message>
        <source>Export</source>
        <translation>Exportieren</translation>
    </message>
    <message>
        <source>PDF drawing (*.pdf)|*.pdf|PNG picture (*.png)|*.png|SVG drawing (*.svg)|*.svg</source>
        <translation>PDF-Zeichnung (*.pdf)|*.pdf|PNG-Bild (*.png)|*.png|SVG-Zeichnung (*.svg)|*.svg</translation>
    </message>
    <message>
        <source>Exported %1</source>
        <translation>%1 exportiert</translation>
    </message>
    <message>
        <source>Print</source>
        <translation>Drucken</translation>
    </message>
    <message>
        <source>%1 could not be printed.</source>
        <translation>%1 konnte nicht gedruckt werden.</translation>
    </message>
    <message>
        <source>Printed %1</source>
        <translation>%1 gedruckt</translation>
    </message>
    <message>
        <source>MTEXT Specify first corner:</source>
        <translation>MTEXT Erste Ecke angeben:</translation>
    </message>
    <message>
        <source>TEXT Specify start point of text:</source>
        <translation>TEXT Startpunkt des Textes angeben:</translation>
    </message>
    <message>
        <source>Places lines of text in a box</source>
        <translation>Setzt Textzeilen in einen Rahmen</translation>
    </message>
    <message>
        <source>Places single-line texts</source>
        <translation>Setzt einzeilige Texte</translation>
    </message>
    <message>
        <source>Specify opposite corner:</source>
        <translation>Gegenüberliegende Ecke angeben:</translation>
    </message>
    <message>
        <source>Specify height &lt;%1&gt;:</source>
        <translation>Höhe angeben &lt;%1&gt;:</translation>
    </message>
    <message>
        <source>Enter text:</source>
        <translation>Text eingeben:</translation>
    </message>
    <message>
        <source>The height must be a number above 0</source>
        <translation>Die Höhe muss eine Zahl über 0 sein</translation>
    </message>
    <message>
        <source>Specify rotation angle of text &lt;%1&gt;:</source>
        <translation>Drehwinkel des Textes angeben &lt;%1&gt;:</translation>
    </message>
    <message>
        <source>Text (height %1):</source>
        <translation>Text (Höhe %1):</translation>
    </message>
    <message>
        <source>Type the radius</source>
        <translation>Den Radius eingeben</translation>
    </message>
    <message>
        <source>Click a line, circle or arc</source>
        <translation>Eine Linie, einen Kreis oder einen Bogen anklicken</translation>
    </message>
    <message>
        <source>CIRCLE Specify centre point or [2P/3P/TTR]:</source>
        <translation>CIRCLE Mittelpunkt angeben oder [2P/3P/TTR]:</translation>
    </message>
    <message>
        <source>Specify point on object for second tangent of circle:</source>
        <translation>Punkt auf dem Objekt für die zweite Tangente des Kreises angeben:</translation>
    </message>
    <message>
        <source>Specify radius of circle:</source>
        <translation>Radius des Kreises angeben:</translation>
    </message>
    <message>
        <source>No circle of that radius touches both</source>
        <translation>Kein Kreis dieses Radius berührt beide</translation>
    </message>
    <message>
        <source>Specify point on object for first tangent of circle:</source>
        <translation>Punkt auf dem Objekt für die erste Tangente des Kreises angeben:</translation>
    </message>
    <message>
        <source>Specify stretch point:</source>
        <translation>Streckpunkt angeben:</translation>
    </message>
    <message>
        <source>Specify the new centre:</source>
        <translation>Neuen Mittelpunkt angeben:</translation>
    </message>
    <message>
        <source>Specify a point on the circle:</source>
        <translation>Einen Punkt auf dem Kreis angeben:</translation>
    </message>
    <message>
        <source>Grip moved</source>
        <translation>Griff verschoben</translation>
    </message>
    <message>
        <source>TRIM Click a line or polyline where it should go (every graphic cuts):</source>
        <translation>TRIM Eine Linie oder Polylinie dort anklicken, wo sie wegfallen soll (jede Grafik schneidet):</translation>
    </message>
    <message>
        <source>EXTEND Click a line or polyline near the end to extend (every graphic bounds):</source>
        <translation>EXTEND Eine Linie oder Polylinie nahe dem zu verlängernden Ende anklicken (jede Grafik begrenzt):</translation>
    </message>
    <message>
        <source>TRIM cuts lines and polylines of straight segments</source>
        <translation>TRIM kürzt Linien und Polylinien aus geraden Segmenten</translation>
    </message>
    <message>
        <source>Nothing crosses it where it could be cut back to</source>
        <translation>Nichts kreuzt sie an einer Stelle, bis zu der sie gekürzt werden könnte</translation>
    </message>
    <message>
        <source>EXTEND extends lines and open polylines</source>
        <translation>EXTEND verlängert Linien und offene Polylinien</translation>
    </message>
    <message>
        <source>The offset would leave no arc</source>
        <translation>Der Versatz ließe keinen Bogen übrig</translation>
    </message>
    <message>
        <source>OFFSET of a polyline whose arcs meet at corners is not done</source>
        <translation>OFFSET einer Polylinie, deren Bögen sich in Ecken treffen, wird nicht ausgeführt</translation>
    </message>
    <message>
        <source>Command: %1</source>
        <translation>Befehl: %1</translation>
    </message>
    <message>
        <source>Command &amp;History</source>
        <translation>&amp;Befehlsverlauf</translation>
    </message>
    <message>
        <source>Show or hide what the command line asked and was told</source>
        <translation>Zeigen oder ausblenden, was die Befehlszeile fragte und erhielt</translation>
    </message>
</context>
</TS>
