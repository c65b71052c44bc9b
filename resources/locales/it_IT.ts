<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="it_IT">
<context>
    <name>ProjectDialog</name>
    <message>
        <source>Open</source>
        <translation>Apri</translation>
    </message>
</context>
<context>
    <name>WindowManager</name>
    <message>
        <source>Yes</source>
        <translation>Sì</translation>
    </message>
</context>
</TS>
