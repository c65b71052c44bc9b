<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ru_RU">
<context>
    <name>ProjectDialog</name>
    <message>
        <source>Open</source>
        <translation>Открыть</translation>
    </message>
</context>
<context>
    <name>WindowManager</name>
    <message>
        <source>Yes</source>
        <translation>Да</translation>
    </message>
</context>
</TS>
