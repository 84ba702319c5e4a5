<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr">
<context>
    <name>MainHostWindow</name>
    <message>
        <source>&amp;File</source>
        <translation>&amp;Fichier</translation>
    </message>
    <message>
        <source>&amp;Quit</source>
        <translation>&amp;Quitter</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>&amp;Aide</translation>
    </message>
    <message>
        <source>&amp;About quillhub</source>
        <translation>À &amp;propos de quillhub</translation>
    </message>
    <message>
        <source>About quillhub</source>
        <translation>À propos de quillhub</translation>
    </message>
    <message>
        <source>&lt;b&gt;quillhub&lt;/b&gt; %1&lt;br&gt;Desktop companion of the ORBIWand scanning pen.</source>
        <translation>&lt;b&gt;quillhub&lt;/b&gt; %1&lt;br&gt;L’application de bureau du stylo scanner ORBIWand.</translation>
    </message>
    <message>
        <source>Try without a pen</source>
        <translation>Essayer sans stylo</translation>
    </message>
    <message>
        <source>Keyboard shortcuts</source>
        <translation>Raccourcis clavier</translation>
    </message>
</context>
</TS>
