<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de">
<context>
    <name>MainHostWindow</name>
    <message>
        <source>&amp;File</source>
        <translation>&amp;Datei</translation>
    </message>
    <message>
        <source>&amp;Quit</source>
        <translation>&amp;Beenden</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>&amp;Hilfe</translation>
    </message>
    <message>
        <source>&amp;About quillhub</source>
        <translation>Über &amp;quillhub</translation>
    </message>
    <message>
        <source>About quillhub</source>
        <translation>Über quillhub</translation>
    </message>
    <message>
        <source>&lt;b&gt;quillhub&lt;/b&gt; %1&lt;br&gt;Desktop companion of the ORBIWand scanning pen.</source>
        <translation>&lt;b&gt;quillhub&lt;/b&gt; %1&lt;br&gt;Das Desktop-Programm zum Scanstift ORBIWand.</translation>
    </message>
    <message>
        <source>Try without a pen</source>
        <translation>Ohne Stift ausprobieren</translation>
    </message>
    <message>
        <source>Keyboard shortcuts</source>
        <translation>Tastenkürzel</translation>
    </message>
</context>
</TS>
