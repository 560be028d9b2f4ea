<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr_FR">
<context>
    <name>CommandLine</name>
    <message>
        <source>--%1: &quot;%2&quot; is no colour (a name such as white, or #rrggbb)</source>
        <translation>--%1 : &quot;%2&quot; n&apos;est pas une couleur (un nom comme white, ou #rrggbb)</translation>
    </message>
    <message>
        <source>--background: &quot;%1&quot; is not white, black, none or #rrggbb</source>
        <translation>--background : &quot;%1&quot; n&apos;est ni white, ni black, ni none, ni #rrggbb</translation>
    </message>
    <message>
        <source>--size: &quot;%1&quot; is not W or WxH, each from 1 to %2 pixels</source>
        <translation>--size : &quot;%1&quot; n&apos;est pas W ou WxH, chacun de 1 à %2 pixels</translation>
    </message>
    <message>
        <source>--area: &quot;%1&quot; is not four numbers X1,Y1,X2,Y2 of a rectangle</source>
        <translation>--area : &quot;%1&quot; ne sont pas quatre nombres X1,Y1,X2,Y2 d&apos;un rectangle</translation>
    </message>
    <message>
        <source>--area: &quot;%1&quot; is wider or higher than the largest number</source>
        <translation>--area : &quot;%1&quot; est plus large ou plus haut que le plus grand nombre</translation>
    </message>
    <message>
        <source>give --convert or --render, not both</source>
        <translation>donnez --convert ou --render, pas les deux</translation>
    </message>
    <message>
        <source>%1 needs IN and OUT</source>
        <translation>%1 demande IN et OUT</translation>
    </message>
    <message>
        <source>--convert writes .qxd or .dxf, not &quot;%1&quot;</source>
        <translation>--convert écrit .qxd ou .dxf, pas &quot;%1&quot;</translation>
    </message>
    <message>
        <source>--render writes .png, .svg or .pdf, not &quot;%1&quot;</source>
        <translation>--render écrit .png, .svg ou .pdf, pas &quot;%1&quot;</translation>
    </message>
    <message>
        <source>--dxf-version is R2004 or R12, with --convert to .dxf</source>
        <translation>--dxf-version vaut R2004 ou R12, avec --convert vers .dxf</translation>
    </message>
    <message>
        <source>With --render: the paper-space layout NAME, with the model through its viewports (default: the model).</source>
        <translation>Avec --render : la présentation NAME, avec le modèle dans ses fenêtres (par défaut : le modèle).</translation>
    </message>
    <message>
        <source>--layout: the drawing has no layout &quot;%1&quot; (its layouts: %2)</source>
        <translation>--layout : le dessin n&apos;a pas de présentation &quot;%1&quot; (ses présentations : %2)</translation>
    </message>
    <message>
        <source>--space is model or paper</source>
        <translation>--space vaut model ou paper</translation>
    </message>
    <message>
        <source>--area: &quot;%1&quot; is too small to be shown at %2x%3 pixels</source>
        <translation>--area : &quot;%1&quot; est trop petit pour être montré en %2x%3 pixels</translation>
    </message>
    <message>
        <source>With --convert to .dxf: R2004 (default), or R12 for older programs.</source>
        <translation>Avec --convert vers .dxf : R2004 (par défaut), ou R12 pour les programmes plus anciens.</translation>
    </message>
    <message>
        <source>Convert the drawing IN to OUT (.qxd or .dxf), then exit.</source>
        <translation>Convertir le dessin IN en OUT (.qxd ou .dxf), puis quitter.</translation>
    </message>
    <message>
        <source>Draw the drawing IN into OUT (.png, .svg or .pdf), then exit.</source>
        <translation>Dessiner le dessin IN dans OUT (.png, .svg ou .pdf), puis quitter.</translation>
    </message>
    <message>
        <source>With --render: the picture&apos;s size in pixels, W or WxH (default: within 1920x1080 in the shape of the drawing&apos;s extents).</source>
        <translation>Avec --render : la taille de l&apos;image en pixels, W ou WxH (par défaut : dans 1920x1080, de la forme de l&apos;étendue du dessin).</translation>
    </message>
    <message>
        <source>With --render: the background colour, white, black or #rrggbb, &quot;none&quot; for transparent (default white).</source>
        <translation>Avec --render : la couleur du fond, white, black ou #rrggbb, &quot;none&quot; pour transparent (blanc par défaut).</translation>
    </message>
    <message>
        <source>With --render: the colour of the graphics (default: black on a light background, white on a dark one).</source>
        <translation>Avec --render : la couleur des graphiques (par défaut : noir sur un fond clair, blanc sur un fond foncé).</translation>
    </message>
    <message>
        <source>With --render: model or paper (default: the drawing&apos;s own).</source>
        <translation>Avec --render : model ou paper (par défaut : l&apos;espace dans lequel le dessin a été enregistré).</translation>
    </message>
    <message>
        <source>With --render: the rectangle of the drawing to show, X1,Y1,X2,Y2 (default: the drawing&apos;s extents).</source>
        <translation>Avec --render : le rectangle du dessin à montrer, X1,Y1,X2,Y2 (par défaut : l&apos;étendue du dessin).</translation>
    </message>
    <message>
        <source>Run without a window.</source>
        <translation>Fonctionner sans fenêtre.</translation>
    </message>
    <message>
        <source>Offer the regen method registered as NAME.</source>
        <translation>Proposer la méthode de régénération enregistrée sous NAME.</translation>
    </message>
    <message>
        <source>Stop offering a regen method.</source>
        <translation>Ne plus proposer une méthode de régénération.</translation>
    </message>
    <message>
        <source>Offer the tool registered as NAME.</source>
        <translation>Proposer l&apos;outil enregistré sous NAME.</translation>
    </message>
    <message>
        <source>Stop offering a tool.</source>
        <translation>Ne plus proposer un outil.</translation>
    </message>
    <message>
        <source>List the regen methods and tools offered.</source>
        <translation>Lister les méthodes de régénération et les outils proposés.</translation>
    </message>
    <message>
        <source>The Quillex drawing host.</source>
        <translation>L&apos;hôte de dessin Quillex.</translation>
    </message>
    <message>
        <source>A drawing to open.</source>
        <translation>Un dessin à ouvrir.</translation>
    </message>
    <message>
        <source>give at most one drawing to open</source>
        <translation>donnez au plus un dessin à ouvrir</translation>
    </message>
    <message>
        <source>A drawing program over the Quillex engine.</source>
        <translation>Un programme de dessin sur le moteur Quillex.</translation>
    </message>
    <message>
        <source>Makes a named block in the drawing of the running Quillex.</source>
        <translation>Crée un bloc nommé dans le dessin du Quillex en cours d&apos;exécution.</translation>
    </message>
    <message>
        <source>takes no arguments</source>
        <translation>ne prend pas d&apos;arguments</translation>
    </message>
    <message>
        <source>the name is empty</source>
        <translation>le nom est vide</translation>
    </message>
    <message>
        <source>the name has a blank or control character in it</source>
        <translation>le nom contient un blanc ou un caractère de contrôle</translation>
    </message>
    <message>
        <source>the name has a list separator in it</source>
        <translation>le nom contient un séparateur de liste</translation>
    </message>
    <message>
        <source>the name has a quotation mark in it</source>
        <translation>le nom contient un guillemet</translation>
    </message>
    <message>
        <source>&quot;-&quot; stands for an empty list</source>
        <translation>&quot;-&quot; représente une liste vide</translation>
    </message>
    <message>
        <source>no class is registered as &quot;%1&quot; (register its plug-in with qxregsvr first)</source>
        <translation>aucune classe n&apos;est enregistrée sous &quot;%1&quot; (enregistrez d&apos;abord son plug-in avec qxregsvr)</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not a registered name: %2</source>
        <translation>&quot;%1&quot; n&apos;est pas un nom enregistrable : %2</translation>
    </message>
    <message>
        <source>not added: %1</source>
        <translation>non ajouté : %1</translation>
    </message>
    <message>
        <source>the settings were not changed: %1</source>
        <translation>les paramètres n&apos;ont pas été modifiés : %1</translation>
    </message>
</context>
<context>
    <name>QCommandLineParser</name>
    <message>
        <source>Displays help on commandline options.</source>
        <translation>Afficher l&apos;aide sur les options de la ligne de commande.</translation>
    </message>
    <message>
        <source>Displays version information.</source>
        <translation>Afficher les informations de version.</translation>
    </message>
</context>
<context>
    <name>StringTable</name>
    <message>
        <source>&amp;File</source>
        <translation>&amp;Fichier</translation>
    </message>
    <message>
        <source>&amp;New</source>
        <translation>&amp;Nouveau</translation>
    </message>
    <message>
        <source>&amp;Open...</source>
        <translation>&amp;Ouvrir...</translation>
    </message>
    <message>
        <source>&amp;Close</source>
        <translation>&amp;Fermer</translation>
    </message>
    <message>
        <source>&amp;Save</source>
        <translation>&amp;Enregistrer</translation>
    </message>
    <message>
        <source>Save &amp;As...</source>
        <translation>Enregistrer &amp;sous...</translation>
    </message>
    <message>
        <source>&amp;Print...</source>
        <translation>&amp;Imprimer...</translation>
    </message>
    <message>
        <source>E&amp;xit</source>
        <translation>&amp;Quitter</translation>
    </message>
    <message>
        <source>&amp;Edit</source>
        <translation>É&amp;dition</translation>
    </message>
    <message>
        <source>&amp;Undo</source>
        <translation>&amp;Annuler</translation>
    </message>
    <message>
        <source>&amp;Select</source>
        <translation>&amp;Sélectionner</translation>
    </message>
    <message>
        <source>Select All</source>
        <translation>Tout sélectionner</translation>
    </message>
    <message>
        <source>&amp;View</source>
        <translation>&amp;Affichage</translation>
    </message>
    <message>
        <source>&amp;Toolbar</source>
        <translation>&amp;Barre d&apos;outils</translation>
    </message>
    <message>
        <source>Status &amp;Bar</source>
        <translation>Barre d&apos;é&amp;tat</translation>
    </message>
    <message>
        <source>&amp;Refresh</source>
        <translation>&amp;Actualiser</translation>
    </message>
    <message>
        <source>&amp;Options...</source>
        <translation>&amp;Options...</translation>
    </message>
    <message>
        <source>Camera</source>
        <translation>Caméra</translation>
    </message>
    <message>
        <source>Zoom Extents</source>
        <translation>Zoom étendu</translation>
    </message>
    <message>
        <source>Zoom In</source>
        <translation>Zoom avant</translation>
    </message>
    <message>
        <source>Zoom Out</source>
        <translation>Zoom arrière</translation>
    </message>
    <message>
        <source>Insert</source>
        <translation>Insertion</translation>
    </message>
    <message>
        <source>Line Single</source>
        <translation>Ligne simple</translation>
    </message>
    <message>
        <source>&amp;Tools</source>
        <translation>&amp;Outils</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>&amp;Aide</translation>
    </message>
    <message>
        <source>&amp;Contents</source>
        <translation>&amp;Sommaire</translation>
    </message>
    <message>
        <source>&amp;Search For Help On...</source>
        <translation>&amp;Rechercher de l&apos;aide sur...</translation>
    </message>
    <message>
        <source>&amp;About </source>
        <translation>À &amp;propos de </translation>
    </message>
    <message>
        <source>New</source>
        <translation>Nouveau</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>Ouvrir</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Enregistrer</translation>
    </message>
    <message>
        <source>Undo</source>
        <translation>Annuler</translation>
    </message>
    <message>
        <source>Line</source>
        <translation>Ligne</translation>
    </message>
    <message>
        <source>Properties</source>
        <translation>Propriétés</translation>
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
        <translation>Avertissement</translation>
    </message>
    <message>
        <source>Version</source>
        <translation>Version</translation>
    </message>
    <message>
        <source>Platform</source>
        <translation>Plate-forme</translation>
    </message>
    <message>
        <source>CompanyProduct</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Product</source>
        <translation>Produit</translation>
    </message>
    <message>
        <source>LicenseTo</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Options</source>
        <translation>Options</translation>
    </message>
    <message>
        <source>Sample 1</source>
        <translation>Exemple 1</translation>
    </message>
    <message>
        <source>Sample 2</source>
        <translation>Exemple 2</translation>
    </message>
    <message>
        <source>Sample 3</source>
        <translation>Exemple 3</translation>
    </message>
    <message>
        <source>Sample 4</source>
        <translation>Exemple 4</translation>
    </message>
    <message>
        <source>&amp;Apply</source>
        <translation>A&amp;ppliquer</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>About Draftbench</source>
        <translation>À propos de Draftbench</translation>
    </message>
    <message>
        <source>&amp;System Info...</source>
        <translation>Informations &amp;système...</translation>
    </message>
    <message>
        <source>Warning: ...</source>
        <translation>Avertissement : ...</translation>
    </message>
    <message>
        <source>Draftbench</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>App Description</source>
        <translation>Description de l&apos;application</translation>
    </message>
</context>
<context>
    <name>frmCoordText</name>
    <message>
        <source>5/30/2002</source>
        <translation>5/30/2002</translation>
    </message>
    <message>
        <source>May 30,2002</source>
        <translation>mai 30,2002</translation>
    </message>
    <message>
        <source>30-05-2002</source>
        <translation>30-05-2002</translation>
    </message>
    <message>
        <source>Date Format</source>
        <translation>Format de date</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
    <message>
        <source>Style</source>
        <translation>Style</translation>
    </message>
    <message>
        <source>Text Height</source>
        <translation>Hauteur du texte</translation>
    </message>
</context>
<context>
    <name>quillex</name>
    <message>
        <source>Opening %1...</source>
        <translation>Ouverture de %1...</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
    <message>
        <source>Save the changes to %1?</source>
        <translation>Enregistrer les modifications de %1 ?</translation>
    </message>
    <message>
        <source>Several files are shown as &quot;%1&quot;; rename them so that they can be told apart.</source>
        <translation>Plusieurs fichiers s&apos;affichent sous le nom &quot;%1&quot; ; renommez-les pour pouvoir les distinguer.</translation>
    </message>
</context>
<context>
    <name>quillex::app</name>
    <message>
        <source>Details: %1</source>
        <translation>Détails : %1</translation>
    </message>
    <message>
        <source>%1 cannot be opened: there is no such file.</source>
        <translation>%1 ne peut pas être ouvert : ce fichier n&apos;existe pas.</translation>
    </message>
    <message>
        <source>%1 cannot be opened: it is a folder, not a drawing.</source>
        <translation>%1 ne peut pas être ouvert : c&apos;est un dossier, pas un dessin.</translation>
    </message>
    <message>
        <source>%1 cannot be opened: you are not allowed to read it.</source>
        <translation>%1 ne peut pas être ouvert : vous n&apos;avez pas le droit de le lire.</translation>
    </message>
    <message>
        <source>%1 is not a DXF drawing that Quillex can read.</source>
        <translation>%1 n&apos;est pas un dessin DXF que Quillex sait lire.</translation>
    </message>
    <message>
        <source>%1 is not a Quillex drawing, or it is damaged.</source>
        <translation>%1 n&apos;est pas un dessin Quillex, ou il est endommagé.</translation>
    </message>
    <message>
        <source>%1 cannot be saved: its folder does not exist.</source>
        <translation>%1 ne peut pas être enregistré : son dossier n&apos;existe pas.</translation>
    </message>
    <message>
        <source>%1 cannot be saved: you are not allowed to write in its folder.</source>
        <translation>%1 ne peut pas être enregistré : vous n&apos;avez pas le droit d&apos;écrire dans son dossier.</translation>
    </message>
    <message>
        <source>%1 could not be saved; the file as it was is kept.</source>
        <translation>%1 n&apos;a pas pu être enregistré ; le fichier reste tel qu&apos;il était.</translation>
    </message>
    <message>
        <source>Left click</source>
        <translation>Clic gauche</translation>
    </message>
    <message>
        <source>Wheel</source>
        <translation>Molette</translation>
    </message>
    <message>
        <source>Zoom in or out about the pointer</source>
        <translation>Zoomer autour du pointeur</translation>
    </message>
    <message>
        <source>Middle button drag</source>
        <translation>Glisser avec le bouton du milieu</translation>
    </message>
    <message>
        <source>Move the view</source>
        <translation>Déplacer la vue</translation>
    </message>
    <message>
        <source>Keyboard Reference</source>
        <translation>Référence du clavier</translation>
    </message>
    <message>
        <source>About Quillex</source>
        <translation>À propos de Quillex</translation>
    </message>
    <message>
        <source>The drawing host for the Draftbench, Dayglyph, MagnifyStep and Blocksmith add-ons.</source>
        <translation>Le logiciel de dessin des modules Draftbench, Dayglyph, MagnifyStep et Blocksmith.</translation>
    </message>
    <message>
        <source>Free software: you may use, change and share it under the terms of the licence that comes with it (the LICENSE file).</source>
        <translation>Logiciel libre : vous pouvez l&apos;utiliser, le modifier et le partager selon les termes de la licence qui l&apos;accompagne (le fichier LICENSE).</translation>
    </message>
    <message>
        <source>Add the graphic under the pointer to the selection, or give the point a tool asks for</source>
        <translation>Ajouter à la sélection le graphique sous le pointeur, ou donner le point que demande un outil</translation>
    </message>
    <message>
        <source>Shift+Left click</source>
        <translation>Maj+clic gauche</translation>
    </message>
    <message>
        <source>Take the graphic under the pointer out of the selection</source>
        <translation>Retirer de la sélection le graphique sous le pointeur</translation>
    </message>
    <message>
        <source>Drag or click on nothing</source>
        <translation>Glisser ou cliquer dans le vide</translation>
    </message>
    <message>
        <source>Selection window: to the right, what lies wholly inside; to the left, what it touches too (with Shift: take them out)</source>
        <translation>Fenêtre de sélection : vers la droite, ce qui est entièrement dedans ; vers la gauche, aussi ce qu&apos;elle touche (avec Maj : les retirer)</translation>
    </message>
    <message>
        <source>Typing</source>
        <translation>Saisie</translation>
    </message>
    <message>
        <source>Goes to the command line: a command, a point (x,y  @dx,dy  @distance&lt;angle  distance), an option; Enter or Space gives it, and with nothing typed ends the tool or repeats the last command; Up and Down go through what was typed, Tab completes</source>
        <translation>Va à la ligne de commande : une commande, un point (x,y  @dx,dy  @distance&lt;angle  distance), une option ; Entrée ou Espace la transmet, et sans saisie termine l&apos;outil ou répète la dernière commande ; Haut et Bas parcourent ce qui a été saisi, Tab complète</translation>
    </message>
    <message>
        <source>Draw lines, each from the end of the last [Close/Undo]</source>
        <translation>Tracer des lignes, chacune depuis la fin de la précédente [Close/Undo]</translation>
    </message>
    <message>
        <source>Draw a rectangle between two corners</source>
        <translation>Tracer un rectangle entre deux coins</translation>
    </message>
    <message>
        <source>Remove the selected graphics, or those selected next</source>
        <translation>Supprimer les graphiques sélectionnés, ou ceux sélectionnés ensuite</translation>
    </message>
    <message>
        <source>Zoom [Window/Extents/In/Out]</source>
        <translation>Zoom [Window/Extents/In/Out]</translation>
    </message>
    <message>
        <source>Draw an arc through three points</source>
        <translation>Tracer un arc par trois points</translation>
    </message>
    <message>
        <source>Move the selection from a base point</source>
        <translation>Déplacer la sélection depuis un point de base</translation>
    </message>
    <message>
        <source>Copy the selection from a base point, as often as wanted</source>
        <translation>Copier la sélection depuis un point de base, autant de fois que voulu</translation>
    </message>
    <message>
        <source>Rotate the selection about a base point [Reference]</source>
        <translation>Faire pivoter la sélection autour d&apos;un point de base [Reference]</translation>
    </message>
    <message>
        <source>Scale the selection about a base point [Reference]</source>
        <translation>Mettre la sélection à l&apos;échelle autour d&apos;un point de base [Reference]</translation>
    </message>
    <message>
        <source>Mirror the selection about a line, keeping it or not</source>
        <translation>Faire une symétrie de la sélection par rapport à une ligne, en gardant l&apos;original ou non</translation>
    </message>
    <message>
        <source>Copy a line, polyline, circle or arc parallel, at a distance</source>
        <translation>Copier une ligne, une polyligne, un cercle ou un arc en parallèle, à une distance</translation>
    </message>
    <message>
        <source>Break the selected polylines into lines and arcs</source>
        <translation>Décomposer les polylignes sélectionnées en lignes et arcs</translation>
    </message>
    <message>
        <source>Make a layer current or change one [New/ON/OFF/Freeze/Thaw/LOck/Unlock]</source>
        <translation>Rendre un calque courant ou le modifier [New/ON/OFF/Freeze/Thaw/LOck/Unlock]</translation>
    </message>
    <message>
        <source>Draw one polyline through the points given, with arcs [Arc/Close/Undo]</source>
        <translation>Dessiner une polyligne par les points donnés, avec des arcs [Arc/Close/Undo]</translation>
    </message>
    <message>
        <source>Place single-line texts: start point, height, rotation, then the text</source>
        <translation>Placer des textes d’une ligne : point de départ, hauteur, rotation, puis le texte</translation>
    </message>
    <message>
        <source>Place lines of text in a box, typed in an editor</source>
        <translation>Placer des lignes de texte dans un cadre, saisies dans un éditeur</translation>
    </message>
    <message>
        <source>Draw a circle [2P/3P/TTR]</source>
        <translation>Dessiner un cercle [2P/3P/TTR]</translation>
    </message>
    <message>
        <source>Cut a line or polyline back to where other graphics cross it</source>
        <translation>Couper une ligne ou une polyligne là où d’autres graphiques la croisent</translation>
    </message>
    <message>
        <source>Draw a line or an open polyline on to the first graphic it meets</source>
        <translation>Prolonger une ligne ou une polyligne ouverte jusqu’au premier graphique rencontré</translation>
    </message>
</context>
<context>
    <name>quillex::app::LayersPanel</name>
    <message>
        <source>Layers</source>
        <translation>Calques</translation>
    </message>
    <message>
        <source>Current</source>
        <translation>Courant</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Nom</translation>
    </message>
    <message>
        <source>On</source>
        <translation>Actif</translation>
    </message>
    <message>
        <source>Frozen</source>
        <translation>Gelé</translation>
    </message>
    <message>
        <source>Locked</source>
        <translation>Verrouillé</translation>
    </message>
    <message>
        <source>Colour</source>
        <translation>Couleur</translation>
    </message>
    <message>
        <source>&amp;New Layer</source>
        <translation>&amp;Nouveau calque</translation>
    </message>
    <message>
        <source>Double-click to make it the current layer</source>
        <translation>Double-cliquer pour en faire le calque courant</translation>
    </message>
    <message>
        <source>Double-click to choose the layer&apos;s colour</source>
        <translation>Double-cliquer pour choisir la couleur du calque</translation>
    </message>
    <message>
        <source>Layer Colour</source>
        <translation>Couleur du calque</translation>
    </message>
</context>
<context>
    <name>quillex::app::MainWindow</name>
    <message>
        <source>&amp;File</source>
        <translation>&amp;Fichier</translation>
    </message>
    <message>
        <source>&amp;Edit</source>
        <translation>É&amp;dition</translation>
    </message>
    <message>
        <source>&amp;View</source>
        <translation>&amp;Affichage</translation>
    </message>
    <message>
        <source>&amp;Insert</source>
        <translation>&amp;Insertion</translation>
    </message>
    <message>
        <source>Regen method %1 is not available: %2</source>
        <translation>La méthode de régénération %1 n&apos;est pas disponible : %2</translation>
    </message>
    <message>
        <source>Tool %1 is not available: %2</source>
        <translation>L&apos;outil %1 n&apos;est pas disponible : %2</translation>
    </message>
    <message>
        <source>&amp;Tools</source>
        <translation>&amp;Outils</translation>
    </message>
    <message>
        <source>Save As</source>
        <translation>Enregistrer sous</translation>
    </message>
    <message>
        <source>Saved %1</source>
        <translation>%1 enregistré</translation>
    </message>
    <message>
        <source>Opening %1 was cancelled</source>
        <translation>L&apos;ouverture de %1 a été annulée</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>Ouvrir</translation>
    </message>
    <message>
        <source>DXF drawing (*.dxf)</source>
        <translation>Dessin DXF (*.dxf)</translation>
    </message>
    <message>
        <source>Nothing to undo</source>
        <translation>Rien à annuler</translation>
    </message>
    <message>
        <source>Quillex drawing Files (*.qxd)|*.qxd</source>
        <translation>Dessins Quillex (*.qxd)|*.qxd</translation>
    </message>
    <message>
        <source>Quillex drawing (*.qxd)|*.qxd|DXF drawing (*.dxf)|*.dxf</source>
        <translation>Dessin Quillex (*.qxd)|*.qxd|Dessin DXF (*.dxf)|*.dxf</translation>
    </message>
    <message>
        <source>Tools</source>
        <translation>Outils</translation>
    </message>
    <message>
        <source>Undone</source>
        <translation>Annulé</translation>
    </message>
    <message>
        <source>Redone</source>
        <translation>Rétabli</translation>
    </message>
    <message>
        <source>Nothing to redo</source>
        <translation>Rien à rétablir</translation>
    </message>
    <message>
        <source>Nothing is selected.</source>
        <translation>Rien n&apos;est sélectionné.</translation>
    </message>
    <message numerus="yes">
        <source>%n graphic(s) deleted</source>
        <translation>
            <numerusform>%n graphique supprimé</numerusform>
            <numerusform>%n graphiques supprimés</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n graphic(s) selected</source>
        <translation>
            <numerusform>%n graphique sélectionné</numerusform>
            <numerusform>%n graphiques sélectionnés</numerusform>
        </translation>
    </message>
    <message>
        <source>Text</source>
        <translation>Texte</translation>
    </message>
    <message>
        <source>Line or shape</source>
        <translation>Ligne ou forme</translation>
    </message>
    <message>
        <source>Selected: %1 (graphic %2)</source>
        <translation>Sélectionné : %1 (graphique %2)</translation>
    </message>
    <message>
        <source>The drawing is empty.</source>
        <translation>Le dessin est vide.</translation>
    </message>
    <message>
        <source>Select a graphic first: click it, or press Tab to step through the graphics.</source>
        <translation>Sélectionnez d&apos;abord un graphique : cliquez dessus, ou parcourez les graphiques avec Tab.</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>&amp;Aide</translation>
    </message>
    <message>
        <source>&amp;New</source>
        <translation>&amp;Nouveau</translation>
    </message>
    <message>
        <source>Start a new, empty drawing</source>
        <translation>Commencer un nouveau dessin vide</translation>
    </message>
    <message>
        <source>&amp;Open...</source>
        <translation>&amp;Ouvrir...</translation>
    </message>
    <message>
        <source>Open a drawing from a file</source>
        <translation>Ouvrir un dessin depuis un fichier</translation>
    </message>
    <message>
        <source>&amp;Save</source>
        <translation>&amp;Enregistrer</translation>
    </message>
    <message>
        <source>Save the drawing to its file</source>
        <translation>Enregistrer le dessin dans son fichier</translation>
    </message>
    <message>
        <source>Save &amp;As...</source>
        <translation>Enregistrer &amp;sous...</translation>
    </message>
    <message>
        <source>Save the drawing under a new name or in another format</source>
        <translation>Enregistrer le dessin sous un autre nom ou dans un autre format</translation>
    </message>
    <message>
        <source>&amp;Close</source>
        <translation>&amp;Fermer</translation>
    </message>
    <message>
        <source>Close the drawing</source>
        <translation>Fermer le dessin</translation>
    </message>
    <message>
        <source>E&amp;xit</source>
        <translation>&amp;Quitter</translation>
    </message>
    <message>
        <source>Quit Quillex</source>
        <translation>Quitter Quillex</translation>
    </message>
    <message>
        <source>&amp;Undo</source>
        <translation>&amp;Annuler</translation>
    </message>
    <message>
        <source>Take back the last change</source>
        <translation>Annuler la dernière modification</translation>
    </message>
    <message>
        <source>&amp;Redo</source>
        <translation>&amp;Rétablir</translation>
    </message>
    <message>
        <source>Make the change taken back again</source>
        <translation>Refaire la modification annulée</translation>
    </message>
    <message>
        <source>&amp;Delete</source>
        <translation>&amp;Supprimer</translation>
    </message>
    <message>
        <source>Remove the selected graphics</source>
        <translation>Supprimer les graphiques sélectionnés</translation>
    </message>
    <message>
        <source>Select &amp;All</source>
        <translation>&amp;Tout sélectionner</translation>
    </message>
    <message>
        <source>Select every graphic</source>
        <translation>Sélectionner tous les graphiques</translation>
    </message>
    <message>
        <source>Select &amp;Next</source>
        <translation>Sélectionner le &amp;suivant</translation>
    </message>
    <message>
        <source>Select the next graphic</source>
        <translation>Sélectionner le graphique suivant</translation>
    </message>
    <message>
        <source>Select Pre&amp;vious</source>
        <translation>Sélectionner le &amp;précédent</translation>
    </message>
    <message>
        <source>Select the previous graphic</source>
        <translation>Sélectionner le graphique précédent</translation>
    </message>
    <message>
        <source>&amp;Properties...</source>
        <translation>&amp;Propriétés...</translation>
    </message>
    <message>
        <source>Edit the settings of the selected graphic</source>
        <translation>Modifier les réglages du graphique sélectionné</translation>
    </message>
    <message>
        <source>Zoom &amp;In</source>
        <translation>Zoom &amp;avant</translation>
    </message>
    <message>
        <source>Show the drawing larger</source>
        <translation>Afficher le dessin plus grand</translation>
    </message>
    <message>
        <source>Zoom &amp;Out</source>
        <translation>Zoom a&amp;rrière</translation>
    </message>
    <message>
        <source>Show more of the drawing</source>
        <translation>Afficher une plus grande partie du dessin</translation>
    </message>
    <message>
        <source>Zoom &amp;Window</source>
        <translation>Zoom &amp;fenêtre</translation>
    </message>
    <message>
        <source>Show the rectangle between two clicks</source>
        <translation>Afficher le rectangle entre deux clics</translation>
    </message>
    <message>
        <source>Dar&amp;k Background</source>
        <translation>Fond &amp;sombre</translation>
    </message>
    <message>
        <source>Show the drawing on a dark background, its lines in white</source>
        <translation>Afficher le dessin sur un fond sombre, ses lignes en blanc</translation>
    </message>
    <message>
        <source>Li&amp;neweights</source>
        <translation>É&amp;paisseurs de ligne</translation>
    </message>
    <message>
        <source>Draw lines as wide as their lineweights, in millimetres</source>
        <translation>Dessiner les lignes aussi larges que leur épaisseur, en millimètres</translation>
    </message>
    <message>
        <source>Zoom &amp;Extents</source>
        <translation>Zoom &amp;étendu</translation>
    </message>
    <message>
        <source>Show the whole drawing</source>
        <translation>Afficher tout le dessin</translation>
    </message>
    <message>
        <source>&amp;Regen</source>
        <translation>&amp;Régénérer</translation>
    </message>
    <message>
        <source>Rebuild every parametric graphic from its settings</source>
        <translation>Reconstruire chaque graphique paramétrique à partir de ses réglages</translation>
    </message>
    <message>
        <source>&amp;Line</source>
        <translation>&amp;Ligne</translation>
    </message>
    <message>
        <source>&amp;Keyboard Reference</source>
        <translation>Référence du &amp;clavier</translation>
    </message>
    <message>
        <source>List the keys and mouse actions of the drawing area</source>
        <translation>Lister les touches et actions de la souris de la zone de dessin</translation>
    </message>
    <message>
        <source>&amp;About Quillex</source>
        <translation>À &amp;propos de Quillex</translation>
    </message>
    <message>
        <source>Show the version and licence of Quillex</source>
        <translation>Afficher la version et la licence de Quillex</translation>
    </message>
    <message>
        <source>Recent &amp;Files</source>
        <translation>&amp;Fichiers récents</translation>
    </message>
    <message>
        <source>Open one of the drawings used last</source>
        <translation>Ouvrir l&apos;un des derniers dessins utilisés</translation>
    </message>
    <message>
        <source>Place a %1 graphic with a click</source>
        <translation>Placer un graphique %1 par un clic</translation>
    </message>
    <message>
        <source>(No tools installed)</source>
        <translation>(Aucun outil installé)</translation>
    </message>
    <message>
        <source>Add tools with quillex --add-tool NAME</source>
        <translation>Ajoutez des outils avec quillex --add-tool NOM</translation>
    </message>
    <message>
        <source>Cancelled</source>
        <translation>Annulé</translation>
    </message>
    <message>
        <source>Click where the %1 goes</source>
        <translation>Cliquez là où va %1</translation>
    </message>
    <message>
        <source>Click the opposite corner</source>
        <translation>Cliquez sur le coin opposé</translation>
    </message>
    <message>
        <source>The view cannot be zoomed or moved any further.</source>
        <translation>La vue ne peut pas être zoomée ou déplacée davantage.</translation>
    </message>
    <message>
        <source>Click the first corner of the area to show</source>
        <translation>Cliquez sur le premier coin de la zone à afficher</translation>
    </message>
    <message>
        <source>Cancel the tool, or clear the selection</source>
        <translation>Annuler l&apos;outil ou vider la sélection</translation>
    </message>
    <message>
        <source>Click the opposite corner of the selection window</source>
        <translation>Cliquez sur le coin opposé de la fenêtre de sélection</translation>
    </message>
    <message numerus="yes">
        <source>%n graphic(s) taken out of the selection</source>
        <translation>
            <numerusform>%n graphique retiré de la sélection</numerusform>
            <numerusform>%n graphiques retirés de la sélection</numerusform>
        </translation>
    </message>
    <message>
        <source>&amp;Endpoint</source>
        <translation>&amp;Extrémité</translation>
    </message>
    <message>
        <source>Endpoint</source>
        <translation>Extrémité</translation>
    </message>
    <message>
        <source>&amp;Midpoint</source>
        <translation>&amp;Milieu</translation>
    </message>
    <message>
        <source>Midpoint</source>
        <translation>Milieu</translation>
    </message>
    <message>
        <source>&amp;Centre</source>
        <translation>&amp;Centre</translation>
    </message>
    <message>
        <source>Centre</source>
        <translation>Centre</translation>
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
        <translation>&amp;Intersection</translation>
    </message>
    <message>
        <source>Intersection</source>
        <translation>Intersection</translation>
    </message>
    <message>
        <source>&amp;Perpendicular</source>
        <translation>&amp;Perpendiculaire</translation>
    </message>
    <message>
        <source>Perpendicular</source>
        <translation>Perpendiculaire</translation>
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
        <translation>P&amp;roche</translation>
    </message>
    <message>
        <source>Nearest</source>
        <translation>Proche</translation>
    </message>
    <message>
        <source>&amp;Drafting</source>
        <translation>Aides au &amp;dessin</translation>
    </message>
    <message>
        <source>Object &amp;Snap</source>
        <translation>&amp;Accrochage aux objets</translation>
    </message>
    <message>
        <source>Take points from the running object snaps</source>
        <translation>Prendre les points par l&apos;accrochage aux objets en cours</translation>
    </message>
    <message>
        <source>OSNAP</source>
        <translation>ACCROBJ</translation>
    </message>
    <message>
        <source>&amp;Ortho</source>
        <translation>&amp;Ortho</translation>
    </message>
    <message>
        <source>Keep lines horizontal or vertical</source>
        <translation>Garder les lignes horizontales ou verticales</translation>
    </message>
    <message>
        <source>ORTHO</source>
        <translation>ORTHO</translation>
    </message>
    <message>
        <source>Polar &amp;Tracking</source>
        <translation>Repérage &amp;polaire</translation>
    </message>
    <message>
        <source>Hold lines to multiples of the polar angle when the pointer is near one</source>
        <translation>Tenir les lignes aux multiples de l&apos;angle polaire quand le pointeur en est proche</translation>
    </message>
    <message>
        <source>POLAR</source>
        <translation>POLAIRE</translation>
    </message>
    <message>
        <source>&amp;Grid</source>
        <translation>&amp;Grille</translation>
    </message>
    <message>
        <source>Show the grid</source>
        <translation>Afficher la grille</translation>
    </message>
    <message>
        <source>GRID</source>
        <translation>GRILLE</translation>
    </message>
    <message>
        <source>Snap to Gri&amp;d</source>
        <translation>Accrochage à la gri&amp;lle</translation>
    </message>
    <message>
        <source>Take points from the grid</source>
        <translation>Prendre les points sur la grille</translation>
    </message>
    <message>
        <source>SNAP</source>
        <translation>RESOL</translation>
    </message>
    <message>
        <source>&amp;Running Snaps</source>
        <translation>Accrochages en &amp;cours</translation>
    </message>
    <message>
        <source>Choose which object snaps F3 switches on</source>
        <translation>Choisir les accrochages que F3 active</translation>
    </message>
    <message>
        <source>Polar &amp;Angle...</source>
        <translation>A&amp;ngle polaire...</translation>
    </message>
    <message>
        <source>Choose the angle polar tracking follows multiples of</source>
        <translation>Choisir l&apos;angle dont le repérage polaire suit les multiples</translation>
    </message>
    <message>
        <source>Polar Angle</source>
        <translation>Angle polaire</translation>
    </message>
    <message>
        <source>Track multiples of (degrees):</source>
        <translation>Suivre les multiples de (degrés) :</translation>
    </message>
    <message>
        <source>Grid S&amp;pacing...</source>
        <translation>&amp;Espacement de la grille...</translation>
    </message>
    <message>
        <source>Choose how far apart the grid&apos;s points are</source>
        <translation>Choisir l&apos;écart entre les points de la grille</translation>
    </message>
    <message>
        <source>Grid Spacing</source>
        <translation>Espacement de la grille</translation>
    </message>
    <message>
        <source>Spacing:</source>
        <translation>Espacement :</translation>
    </message>
    <message>
        <source>Ortho</source>
        <translation>Ortho</translation>
    </message>
    <message>
        <source>Polar: %1 &lt; %2°</source>
        <translation>Polaire : %1 &lt; %2°</translation>
    </message>
    <message>
        <source>Grid</source>
        <translation>Grille</translation>
    </message>
    <message>
        <source>The grid is too dense to show at this zoom.</source>
        <translation>La grille est trop dense pour s&apos;afficher à ce zoom.</translation>
    </message>
    <message>
        <source>Snap to this point of graphics: %1</source>
        <translation>Accrocher à ce point des graphiques : %1</translation>
    </message>
    <message>
        <source>Type a command</source>
        <translation>Tapez une commande</translation>
    </message>
    <message>
        <source>Unknown command &quot;%1&quot;</source>
        <translation>Commande inconnue « %1 »</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is no point or option here</source>
        <translation>« %1 » n&apos;est ici ni un point ni une option</translation>
    </message>
    <message>
        <source>Open or start a drawing first.</source>
        <translation>Ouvrez ou commencez d&apos;abord un dessin.</translation>
    </message>
    <message>
        <source>ZOOM [Window/Extents/In/Out] &lt;Window&gt;:</source>
        <translation>ZOOM [Window/Extents/In/Out] &lt;Window&gt; :</translation>
    </message>
    <message>
        <source>ERASE Select graphics, then press Enter:</source>
        <translation>ERASE Sélectionnez les graphiques, puis appuyez sur Entrée :</translation>
    </message>
    <message>
        <source>LINE Specify first point:</source>
        <translation>LINE Indiquez le premier point :</translation>
    </message>
    <message>
        <source>Draws lines, one from the end of the last</source>
        <translation>Trace des lignes, l&apos;une depuis la fin de la précédente</translation>
    </message>
    <message>
        <source>PLINE Specify start point:</source>
        <translation>PLINE Indiquez le point de départ :</translation>
    </message>
    <message>
        <source>Draws a polyline: one graphic through every point given</source>
        <translation>Trace une polyligne : un graphique par chaque point donné</translation>
    </message>
    <message>
        <source>RECTANG Specify first corner:</source>
        <translation>RECTANG Indiquez le premier coin :</translation>
    </message>
    <message>
        <source>Draws a rectangle between two corners</source>
        <translation>Trace un rectangle entre deux coins</translation>
    </message>
    <message>
        <source>Specify other corner:</source>
        <translation>Indiquez l&apos;autre coin :</translation>
    </message>
    <message>
        <source>Specify next point or [Close/Undo]:</source>
        <translation>Indiquez le point suivant ou [Close/Undo] :</translation>
    </message>
    <message>
        <source>Specify next point or [Undo]:</source>
        <translation>Indiquez le point suivant ou [Undo] :</translation>
    </message>
    <message>
        <source>Draw lines, each from the end of the last (command L)</source>
        <translation>Tracer des lignes, chacune depuis la fin de la précédente (commande L)</translation>
    </message>
    <message>
        <source>&amp;Polyline</source>
        <translation>&amp;Polyligne</translation>
    </message>
    <message>
        <source>Draw one polyline through the points given (command PL)</source>
        <translation>Tracer une polyligne par les points donnés (commande PL)</translation>
    </message>
    <message>
        <source>&amp;Rectangle</source>
        <translation>&amp;Rectangle</translation>
    </message>
    <message>
        <source>Draw a rectangle between two corners (command REC)</source>
        <translation>Tracer un rectangle entre deux coins (commande REC)</translation>
    </message>
    <message>
        <source>Draws a circle: centre and radius, two points or three</source>
        <translation>Trace un cercle : centre et rayon, deux points ou trois</translation>
    </message>
    <message>
        <source>ARC Specify start point:</source>
        <translation>ARC Indiquez le point de départ :</translation>
    </message>
    <message>
        <source>Draws an arc through three points</source>
        <translation>Trace un arc par trois points</translation>
    </message>
    <message>
        <source>The three points lie on one line: no circle passes them</source>
        <translation>Les trois points sont alignés : aucun cercle ne passe par eux</translation>
    </message>
    <message>
        <source>Specify radius:</source>
        <translation>Indiquez le rayon :</translation>
    </message>
    <message>
        <source>Specify second end of the diameter:</source>
        <translation>Indiquez la seconde extrémité du diamètre :</translation>
    </message>
    <message>
        <source>Specify second point:</source>
        <translation>Indiquez le deuxième point :</translation>
    </message>
    <message>
        <source>Specify end point:</source>
        <translation>Indiquez le point d&apos;arrivée :</translation>
    </message>
    <message>
        <source>Specify first end of the diameter:</source>
        <translation>Indiquez la première extrémité du diamètre :</translation>
    </message>
    <message>
        <source>Specify first point:</source>
        <translation>Indiquez le premier point :</translation>
    </message>
    <message>
        <source>C&amp;ircle</source>
        <translation>C&amp;ercle</translation>
    </message>
    <message>
        <source>Draw a circle by its centre and radius, two points or three (command C)</source>
        <translation>Tracer un cercle par son centre et son rayon, deux points ou trois (commande C)</translation>
    </message>
    <message>
        <source>&amp;Arc</source>
        <translation>&amp;Arc</translation>
    </message>
    <message>
        <source>Draw an arc through three points (command A)</source>
        <translation>Tracer un arc par trois points (commande A)</translation>
    </message>
    <message>
        <source>%1 Select graphics, then press Enter:</source>
        <translation>%1 Sélectionnez les graphiques, puis appuyez sur Entrée :</translation>
    </message>
    <message>
        <source>MIRROR Specify first point of mirror line:</source>
        <translation>MIRROR Indiquez le premier point de l&apos;axe de symétrie :</translation>
    </message>
    <message>
        <source>%1 Specify base point:</source>
        <translation>%1 Indiquez le point de base :</translation>
    </message>
    <message>
        <source>Moves the selection</source>
        <translation>Déplace la sélection</translation>
    </message>
    <message>
        <source>Copies the selection, as often as wanted</source>
        <translation>Copie la sélection, autant de fois que voulu</translation>
    </message>
    <message>
        <source>Rotates the selection about a base point</source>
        <translation>Fait pivoter la sélection autour d&apos;un point de base</translation>
    </message>
    <message>
        <source>Scales the selection about a base point</source>
        <translation>Met la sélection à l&apos;échelle autour d&apos;un point de base</translation>
    </message>
    <message>
        <source>Mirrors the selection about a line</source>
        <translation>Fait une symétrie de la sélection par rapport à une ligne</translation>
    </message>
    <message>
        <source>Specify second point or [Exit]:</source>
        <translation>Indiquez le deuxième point ou [Exit] :</translation>
    </message>
    <message>
        <source>Specify rotation angle or [Reference]:</source>
        <translation>Indiquez l&apos;angle de rotation ou [Reference] :</translation>
    </message>
    <message>
        <source>Specify scale factor or [Reference]:</source>
        <translation>Indiquez le facteur d&apos;échelle ou [Reference] :</translation>
    </message>
    <message>
        <source>Specify second point of mirror line:</source>
        <translation>Indiquez le second point de l&apos;axe de symétrie :</translation>
    </message>
    <message>
        <source>Erase source graphics? [Yes/No] &lt;No&gt;:</source>
        <translation>Effacer les graphiques source ? [Yes/No] &lt;No&gt; :</translation>
    </message>
    <message>
        <source>Specify the new angle:</source>
        <translation>Indiquez le nouvel angle :</translation>
    </message>
    <message>
        <source>Specify the new length:</source>
        <translation>Indiquez la nouvelle longueur :</translation>
    </message>
    <message>
        <source>The scale factor must be greater than 0</source>
        <translation>Le facteur d&apos;échelle doit être supérieur à 0</translation>
    </message>
    <message>
        <source>Specify the reference angle:</source>
        <translation>Indiquez l&apos;angle de référence :</translation>
    </message>
    <message>
        <source>Specify the reference length:</source>
        <translation>Indiquez la longueur de référence :</translation>
    </message>
    <message>
        <source>Select a graphic to offset, or press Enter:</source>
        <translation>Sélectionnez un graphique à décaler, ou appuyez sur Entrée :</translation>
    </message>
    <message>
        <source>OFFSET Specify offset distance:</source>
        <translation>OFFSET Indiquez la distance de décalage :</translation>
    </message>
    <message>
        <source>The offset would leave no circle</source>
        <translation>Le décalage ne laisserait aucun cercle</translation>
    </message>
    <message>
        <source>OFFSET works on lines, polylines, circles and arcs</source>
        <translation>OFFSET s&apos;applique aux lignes, polylignes, cercles et arcs</translation>
    </message>
    <message>
        <source>&amp;Repeat %1</source>
        <translation>&amp;Répéter %1</translation>
    </message>
    <message>
        <source>Era&amp;se</source>
        <translation>E&amp;ffacer</translation>
    </message>
    <message>
        <source>EXPLODE breaks polylines and block references</source>
        <translation>EXPLODE décompose des polylignes et des références de bloc</translation>
    </message>
    <message numerus="yes">
        <source>%n graphic(s) exploded</source>
        <translation>
            <numerusform>%n graphique décomposé</numerusform>
            <numerusform>%n graphiques décomposés</numerusform>
        </translation>
    </message>
    <message>
        <source>Nothing lies beyond the line&apos;s end to extend it to</source>
        <translation>Rien ne se trouve au-delà de l&apos;extrémité de la ligne pour l&apos;y prolonger</translation>
    </message>
    <message>
        <source>Specify a point on the side to offset:</source>
        <translation>Indiquez un point du côté du décalage :</translation>
    </message>
    <message>
        <source>&amp;Layers</source>
        <translation>&amp;Calques</translation>
    </message>
    <message>
        <source>Show or hide the layers panel</source>
        <translation>Afficher ou masquer le panneau des calques</translation>
    </message>
    <message>
        <source>LAYER Enter a layer to make current [New/ON/OFF/Freeze/Thaw/LOck/Unlock]:</source>
        <translation>LAYER Calque à rendre courant [New/ON/OFF/Freeze/Thaw/LOck/Unlock] :</translation>
    </message>
    <message>
        <source>LAYER Enter the layer&apos;s name:</source>
        <translation>LAYER Nom du calque :</translation>
    </message>
    <message>
        <source>LAYER Enter the new layer&apos;s name:</source>
        <translation>LAYER Nom du nouveau calque :</translation>
    </message>
    <message>
        <source>Current layer: %1</source>
        <translation>Calque courant : %1</translation>
    </message>
    <message>
        <source>Layer %1 changed</source>
        <translation>Calque %1 modifié</translation>
    </message>
    <message>
        <source>An arc cannot turn straight back</source>
        <translation>Un arc ne peut pas faire demi-tour</translation>
    </message>
    <message>
        <source>Specify end point of arc or [Line/Close/Undo]:</source>
        <translation>Indiquez l’extrémité de l’arc ou [Line/Close/Undo] :</translation>
    </message>
    <message>
        <source>Specify end point of arc or [Line/Undo]:</source>
        <translation>Indiquez l’extrémité de l’arc ou [Line/Undo] :</translation>
    </message>
    <message>
        <source>Specify next point or [Arc/Close/Undo]:</source>
        <translation>Indiquez le point suivant ou [Arc/Close/Undo] :</translation>
    </message>
    <message>
        <source>Specify next point or [Arc/Undo]:</source>
        <translation>Indiquez le point suivant ou [Arc/Undo] :</translation>
    </message>
    <message>
        <source>&amp;Export...</source>
        <translation>E&amp;xporter...</translation>
    </message>
    <message>
        <source>Draw the whole drawing into a PDF, PNG or SVG file</source>
        <translation>Dessiner tout le dessin dans un fichier PDF, PNG ou SVG</translation>
    </message>
    <message>
        <source>&amp;Print...</source>
        <translation>&amp;Imprimer...</translation>
    </message>
    <message>
        <source>Print the whole drawing on one page</source>
        <translation>Imprimer tout le dessin sur une seule page</translation>
    </message>
    <message>
        <source>&amp;Text</source>
        <translation>&amp;Texte</translation>
    </message>
    <message>
        <source>Place single-line texts (command T)</source>
        <translation>Placer des textes d’une ligne (commande T)</translation>
    </message>
    <message>
        <source>&amp;Multiline Text</source>
        <translation>Texte &amp;multiligne</translation>
    </message>
    <message>
        <source>Place lines of text in a box (command MT)</source>
        <translation>Placer des lignes de texte dans un cadre (commande MT)</translation>
    </message>
    <message>
        <source>Export</source>
        <translation>Exporter</translation>
    </message>
    <message>
        <source>PDF drawing (*.pdf)|*.pdf|PNG picture (*.png)|*.png|SVG drawing (*.svg)|*.svg</source>
        <translation>Dessin PDF (*.pdf)|*.pdf|Image PNG (*.png)|*.png|Dessin SVG (*.svg)|*.svg</translation>
    </message>
    <message>
        <source>Exported %1</source>
        <translation>%1 exporté</translation>
    </message>
    <message>
        <source>Print</source>
        <translation>Imprimer</translation>
    </message>
    <message>
        <source>%1 could not be printed.</source>
        <translation>%1 n&apos;a pas pu être imprimé.</translation>
    </message>
    <message>
        <source>Printed %1</source>
        <translation>%1 imprimé</translation>
    </message>
    <message>
        <source>MTEXT Specify first corner:</source>
        <translation>MTEXT Indiquez le premier coin :</translation>
    </message>
    <message>
        <source>TEXT Specify start point of text:</source>
        <translation>TEXT Indiquez le point de départ du texte :</translation>
    </message>
    <message>
        <source>Places lines of text in a box</source>
        <translation>Place des lignes de texte dans un cadre</translation>
    </message>
    <message>
        <source>Places single-line texts</source>
        <translation>Place des textes d’une ligne</translation>
    </message>
    <message>
        <source>Specify opposite corner:</source>
        <translation>Indiquez le coin opposé :</translation>
    </message>
    <message>
        <source>Specify height &lt;%1&gt;:</source>
        <translation>Indiquez la hauteur &lt;%1&gt; :</translation>
    </message>
    <message>
        <source>Enter text:</source>
        <translation>Saisissez le texte :</translation>
    </message>
    <message>
        <source>The height must be a number above 0</source>
        <translation>La hauteur doit être un nombre supérieur à 0</translation>
    </message>
    <message>
        <source>Specify rotation angle of text &lt;%1&gt;:</source>
        <translation>Indiquez l’angle de rotation du texte &lt;%1&gt; :</translation>
    </message>
    <message>
        <source>Text (height %1):</source>
        <translation>Texte (hauteur %1) :</translation>
    </message>
    <message>
        <source>Type the radius</source>
        <translation>Saisissez le rayon</translation>
    </message>
    <message>
        <source>Click a line, circle or arc</source>
        <translation>Cliquez une ligne, un cercle ou un arc</translation>
    </message>
    <message>
        <source>CIRCLE Specify centre point or [2P/3P/TTR]:</source>
        <translation>CIRCLE Indiquez le centre ou [2P/3P/TTR] :</translation>
    </message>
    <message>
        <source>Specify point on object for second tangent of circle:</source>
        <translation>Indiquez un point sur l’objet de la seconde tangente du cercle :</translation>
    </message>
    <message>
        <source>Specify radius of circle:</source>
        <translation>Indiquez le rayon du cercle :</translation>
    </message>
    <message>
        <source>No circle of that radius touches both</source>
        <translation>Aucun cercle de ce rayon ne touche les deux</translation>
    </message>
    <message>
        <source>Specify point on object for first tangent of circle:</source>
        <translation>Indiquez un point sur l’objet de la première tangente du cercle :</translation>
    </message>
    <message>
        <source>Specify stretch point:</source>
        <translation>Indiquez le point d’étirement :</translation>
    </message>
    <message>
        <source>Specify the new centre:</source>
        <translation>Indiquez le nouveau centre :</translation>
    </message>
    <message>
        <source>Specify a point on the circle:</source>
        <translation>Indiquez un point sur le cercle :</translation>
    </message>
    <message>
        <source>Grip moved</source>
        <translation>Poignée déplacée</translation>
    </message>
    <message>
        <source>TRIM Click a line or polyline where it should go (every graphic cuts):</source>
        <translation>TRIM Cliquez une ligne ou une polyligne là où elle doit disparaître (tout graphique coupe) :</translation>
    </message>
    <message>
        <source>EXTEND Click a line or polyline near the end to extend (every graphic bounds):</source>
        <translation>EXTEND Cliquez une ligne ou une polyligne près de l’extrémité à prolonger (tout graphique limite) :</translation>
    </message>
    <message>
        <source>TRIM cuts lines and polylines of straight segments</source>
        <translation>TRIM coupe les lignes et les polylignes à segments droits</translation>
    </message>
    <message>
        <source>Nothing crosses it where it could be cut back to</source>
        <translation>Rien ne la croise là où elle pourrait être coupée</translation>
    </message>
    <message>
        <source>EXTEND extends lines and open polylines</source>
        <translation>EXTEND prolonge les lignes et les polylignes ouvertes</translation>
    </message>
    <message>
        <source>The offset would leave no arc</source>
        <translation>Le décalage ne laisserait aucun arc</translation>
    </message>
    <message>
        <source>OFFSET of a polyline whose arcs meet at corners is not done</source>
        <translation>OFFSET d’une polyligne dont les arcs se rejoignent en angle n’est pas fait</translation>
    </message>
    <message>
        <source>Command: %1</source>
        <translation>Commande : %1</translation>
    </message>
    <message>
        <source>Command &amp;History</source>
        <translation>&amp;Historique des commandes</translation>
    </message>
    <message>
        <source>Show or hide what the command line asked and was told</source>
        <translation>Afficher ou masquer ce que la ligne de commande a demandé et reçu</translation>
    </message>
</context>
</TS>
