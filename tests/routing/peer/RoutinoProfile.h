#pragma once
// The Routino profile our router is compared with: every highway type of the
// demo town alike (the same speed, full preference), one-way streets obeyed,
// no turn restrictions or limits. Used by the peer test and the benchmark, so
// both compare the same work.

inline constexpr char kRoutinoAlikeProfile[] = R"(<?xml version="1.0" encoding="UTF-8" ?>
<routino-profiles>
  <profile name="alike" transport="foot">
    <speeds>
      <speed highway="motorway" kph="4" /> <speed highway="trunk" kph="4" /> <speed highway="primary" kph="4" />
      <speed highway="secondary" kph="4" /> <speed highway="tertiary" kph="4" />
      <speed highway="unclassified" kph="4" /> <speed highway="residential" kph="4" />
      <speed highway="service" kph="4" /> <speed highway="track" kph="4" /> <speed highway="cycleway" kph="4" />
      <speed highway="path" kph="4" /> <speed highway="steps" kph="4" /> <speed highway="ferry" kph="4" />
    </speeds>
    <preferences>
      <preference highway="motorway" percent="0" /> <preference highway="trunk" percent="0" />
      <preference highway="primary" percent="100" /> <preference highway="secondary" percent="100" />
      <preference highway="tertiary" percent="100" /> <preference highway="unclassified" percent="100" />
      <preference highway="residential" percent="100" /> <preference highway="service" percent="100" />
      <preference highway="track" percent="100" /> <preference highway="cycleway" percent="100" />
      <preference highway="path" percent="100" /> <preference highway="steps" percent="100" />
      <preference highway="ferry" percent="0" />
    </preferences>
    <properties>
      <property type="paved" percent="50" /> <property type="multilane" percent="50" />
      <property type="bridge" percent="50" /> <property type="tunnel" percent="50" />
      <property type="footroute" percent="50" /> <property type="bicycleroute" percent="50" />
    </properties>
    <restrictions>
      <oneway obey="1" /> <turns obey="0" />
      <weight limit="0.0" /> <height limit="0.0" /> <width limit="0.0" /> <length limit="0.0" />
    </restrictions>
  </profile>
</routino-profiles>
)";
