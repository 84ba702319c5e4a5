<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="it">
<context>
    <name>MainHostWindow</name>
    <message>
        <source>&amp;File</source>
        <translation>&amp;File</translation>
    </message>
    <message>
        <source>&amp;Quit</source>
        <translation>&amp;Esci</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>&amp;Aiuto</translation>
    </message>
    <message>
        <source>&amp;About quillhub</source>
        <translation>&amp;Informazioni su quillhub</translation>
    </message>
    <message>
        <source>About quillhub</source>
        <translation>Informazioni su quillhub</translation>
    </message>
    <message>
        <source>&lt;b&gt;quillhub&lt;/b&gt; %1&lt;br&gt;Desktop companion of the ORBIWand scanning pen.</source>
        <translation>&lt;b&gt;quillhub&lt;/b&gt; %1&lt;br&gt;L’applicazione desktop della penna scanner ORBIWand.</translation>
    </message>
    <message>
        <source>Try without a pen</source>
        <translation>Prova senza penna</translation>
    </message>
    <message>
        <source>Keyboard shortcuts</source>
        <translation>Scorciatoie da tastiera</translation>
    </message>
</context>
</TS>
