<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="es">
<context>
    <name>MainHostWindow</name>
    <message>
        <source>&amp;File</source>
        <translation>&amp;Archivo</translation>
    </message>
    <message>
        <source>&amp;Quit</source>
        <translation>&amp;Salir</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>A&amp;yuda</translation>
    </message>
    <message>
        <source>&amp;About quillhub</source>
        <translation>&amp;Acerca de quillhub</translation>
    </message>
    <message>
        <source>About quillhub</source>
        <translation>Acerca de quillhub</translation>
    </message>
    <message>
        <source>&lt;b&gt;quillhub&lt;/b&gt; %1&lt;br&gt;Desktop companion of the ORBIWand scanning pen.</source>
        <translation>&lt;b&gt;quillhub&lt;/b&gt; %1&lt;br&gt;La aplicación de escritorio del lápiz escáner ORBIWand.</translation>
    </message>
    <message>
        <source>Try without a pen</source>
        <translation>Probar sin bolígrafo</translation>
    </message>
    <message>
        <source>Keyboard shortcuts</source>
        <translation>Atajos de teclado</translation>
    </message>
</context>
</TS>
