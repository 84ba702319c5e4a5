<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="it" sourcelanguage="en">
<context>
    <name>MainHostWindow</name>
    <message>
        <source>Try without a pen</source>
        <translation>Prova senza penna</translation>
    </message>
</context>
</TS>
